// The key buttons of each program's page, and its list of keys: one table per
// program. key is a KeyboardEvent key name; ctrl makes it a chord. face is the
// text on the button as the program's legend or help screen writes the key
// (tests/pages checks it against them), says what it does there.
(function() {
  'use strict';
  var answers = [
    {key: 'Enter', face: 'Enter', says: 'answer, or keep the default'},
    {key: 'Escape', face: 'ESC', says: 'exit'},
  ];
  var yesNo = [
    {key: 'y', face: 'Y', says: 'yes (at a question)'},
    {key: 'n', face: 'N', says: 'no (at a question)'},
  ];
  var pace = [
    {key: 'ArrowUp', ctrl: true, face: 'Ctrl+\u2191', says: 'faster'},
    {key: 'ArrowDown', ctrl: true, face: 'Ctrl+\u2193', says: 'slower'},
    {key: 'End', ctrl: true, face: 'Ctrl+End', says: 'full speed'},
    {key: 'Home', ctrl: true, face: 'Ctrl+Home', says: "the program's own pace"},
  ];

  window.kProgramKeys = {
    spinlat: [
      {key: 't', face: 't', says: 'change temperature (down)'},
      {key: 'T', face: 'T', says: 'change temperature (up)'},
      {key: 'h', face: 'h', says: 'change magn. field (down)'},
      {key: 'H', face: 'H', says: 'change magn. field (up)'},
      {key: 'c', face: 'c', says: 'critical point'},
      {key: 'r', face: 'r', says: 'renorm. group 3*3 (periodic)'},
      {key: 'R', face: 'R', says: 'expand 1->3*3 (periodic)'},
      {key: 'i', face: 'i', says: 'invert boundary c. (walls)'},
      {key: 'f', face: 'f', says: 'flip all spins'},
      {key: 's', face: 's', says: 'flip seed (small)'},
      {key: 'S', face: 'S', says: 'flip seed (large)'},
      {key: ' ', face: 'SPACE', says: 'freeze/go'},
    ].concat(answers, yesNo, pace),

    partibox: [
      {key: 'h', face: 'h', says: 'help'},
      {key: 'q', face: 'q', says: 'quiet'},
      {key: 'm', face: 'm', says: 'toggle MC/MD'},
      {key: 'e', face: 'e', says: 'toggle NVE/NVT'},
      {key: 't', face: 't', says: 'change T (down, NVT only)'},
      {key: 'T', face: 'T', says: 'change T (up, NVT only)'},
      {key: 'g', face: 'g', says: 'gravity (down)'},
      {key: 'G', face: 'G', says: 'gravity (up)'},
      {key: 'x', face: 'x', says: 'attr/repuls wall (left)'},
      {key: 'X', face: 'X', says: 'attr/repuls wall (right)'},
      {key: 'Y', face: 'Y', says: 'attr/repuls wall (top); yes at a question'},
      {key: 'y', face: 'y', says: 'attr/repuls wall (bottom); yes at a question'},
      {key: 'd', face: 'd', says: 'change dr or dt'},
      {key: 'D', face: 'D', says: 'change dr or dt (back)'},
      {key: 'c', face: 'c', says: 'trajectory color'},
      {key: 'C', face: 'C', says: 'trajectory color (back)'},
      {key: 's', face: 's', says: 'atom size (smaller)'},
      {key: 'S', face: 'S', says: 'atom size (restore)'},
      {key: 'l', face: 'l', says: 'box size (smaller)'},
      {key: 'L', face: 'L', says: 'box size (larger)'},
      {key: 'o', face: 'o', says: 'restore box'},
      {key: 'p', face: 'p', says: 'toggle Pressure'},
      {key: 'n', face: 'n', says: 'neighbors; no at a question'},
      {key: 'ArrowUp', face: '\u2191', says: 'move cfg up'},
      {key: 'ArrowDown', face: '\u2193', says: 'move cfg down'},
      {key: 'ArrowLeft', face: '\u2190', says: 'move cfg left'},
      {key: 'ArrowRight', face: '\u2192', says: 'move cfg right'},
      {key: ' ', face: 'SPACE', says: 'freeze/go'},
      {key: 'r', face: 'r', says: 'redraw'},
      {key: '=', face: '=', says: 'set parms'},
    ].concat(answers, pace),

    ensembox: [
      {key: 'p', face: 'p', says: '\u00df*P: isothermal-isobaric (one box)'},
      {key: 'm', face: 'm', says: '\u00df*\u00b5`+ln<N>: grand canonical (one box)'},
      {key: 'e', face: 'e', says: '\u00df*\u03b5: well depth'},
      {key: 's', face: 's', says: '\u03c3: well range'},
      {key: 'l', face: 'l', says: 'Lennard-Jones potential'},
      {key: 'w', face: 'w', says: 'square well potential'},
      {key: 'r', face: 'r', says: '\u0394r: largest displacement'},
      {key: 'v', face: 'v', says: '\u0394V: largest area change'},
      {key: 'g', face: 'g', says: 'Gibbs ensemble: two boxes'},
      {key: 'b', face: 'b', says: 'back to one box'},
      {key: 'Enter', face: 'Enter', says: 'plot view; restart the plot; end an answer'},
      {key: 'Escape', face: 'ESC', says: 'back to the disks; exit'},
    ].concat(pace),
  };
})();
