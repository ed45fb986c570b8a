// The parts every program's page shares beside its picture, built from one
// table before page.js gives them their work: the answer field, the row of page
// buttons after the page's own, the key buttons, the transcript and the data
// panel. A new page button is one line in kPageButtons (its handler in page.js).
(function() {
  'use strict';
  // An entry is an element: tag (a button when none), text, and the rest its
  // attributes; a button's type is "button".
  var kPageButtons = [
    {id: 'fullscreen', text: 'Full screen'},
    {id: 'swap', class: 'swap', 'aria-pressed': 'false', text: 'Charts by the picture'},
    {id: 'stop', text: 'Stop'},
    {id: 'pause', text: 'Pause'},
    {id: 'restart', text: 'Restart'},
    {id: 'copy-link', text: 'Copy link'},
    {tag: 'span', id: 'status', role: 'status'},
    {id: 'again', hidden: '', text: 'Start again'},
  ];
  var kDataButtons = [
    {id: 'download-log', text: 'Download log'},
    {id: 'download-meta', text: 'Download log metadata'},
    {id: 'save-picture', text: 'Save picture'},
  ];

  function make(entry, children) {
    var tag = entry.tag || 'button', element = document.createElement(tag);
    if (tag === 'button') element.type = 'button';
    Object.keys(entry).forEach(function(name) {
      if (name === 'text') element.textContent = entry.text;
      else if (name !== 'tag') element.setAttribute(name, entry[name]);
    });
    (children || []).forEach(function(child) { element.append(child); });
    return element;
  }

  var program = document.body.dataset.program;
  var row = document.getElementById('controls');  // holds the page's own controls
  row.before(make({tag: 'form', id: 'answer', class: 'answer', hidden: ''}, [
    make({tag: 'label', for: 'answer-text', text: 'The program waits for an answer or a key: type it here'}),
    make({tag: 'p', id: 'question', class: 'question', 'aria-live': 'polite'}),
    make({tag: 'input', id: 'answer-text', type: 'text', autocomplete: 'off', autocapitalize: 'off',
          autocorrect: 'off', spellcheck: 'false', enterkeyhint: 'enter'}),
  ]));
  row.append.apply(row, kPageButtons.map(function(entry) { return make(entry); }));
  row.after(
      make({tag: 'div', id: 'keys', class: 'keys', role: 'group', 'aria-label': 'Keys of ' + program}),
      make({tag: 'pre', id: 'transcript', 'aria-label': 'transcript', role: 'log', 'aria-live': 'polite'}),
      make({tag: 'div', id: 'panels', class: 'panels', tabindex: '-1', role: 'region',
            'aria-label': 'Data and downloads'}, [
        make({tag: 'div', class: 'controls', role: 'group', 'aria-label': 'Data'},
             kDataButtons.map(function(entry) { return make(entry); })),
        make({tag: 'p', id: 'note', class: 'note', role: 'status', hidden: ''}),
        make({tag: 'div', id: 'panels-live', class: 'live'}),
      ]));
})();
