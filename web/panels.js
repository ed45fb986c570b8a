// The live panel: the running program's parameters and observables from the
// log's own rows, as numbers and as charts against the row's first column,
// with a mark where a parameter changed and a readout under the pointer. A row
// costs a split and a few pushes; the numbers are redrawn at most every
// kNumbersMs, the charts every kChartsMs, and a chart keeps at most
// kMostPoints points: at full speed the page's drawing takes time from the program.
(function() {
  'use strict';
  var kMostPoints = 1000;  // beyond this a chart drops every other point, so it spans the whole run
  var kNumbersMs = 250;
  var kChartsMs = 1000;
  var kChartHeight = 150;  // CSS pixels
  var kColours = ['#1a5fb4', '#c01c28', '#26a269'];
  var kMostMarks = 200;  // parameter changes marked on the charts, the latest kept
  var kMarkColour = '#b58900';

  // Per program: the x column and its axis title, the parameters (shown as
  // numbers or text, a change of any marked on the charts), and the charts
  // with their columns, titles with units (yTitle) and the short one of the axis. label is what the number and the
  // chart's key say; a function of the row for a column whose meaning depends
  // on the method.
  var kPanels = {
    spinlat: {x: 'sweep', xTitle: 'sweep', parameters: [
      {column: 'T', label: 'T (reduced units, J/k)'},
      {column: 'h', label: 'h (reduced units, J)'},
    ], charts: [
      {title: 'energy per spin', yTitle: 'E per spin (reduced units, J)', yAxis: 'E (J)',
       series: [{column: 'energy_per_spin', label: 'E per spin'}]},
      {title: 'magnetisation per spin', yTitle: 'm per spin (no unit)', yAxis: 'm',
       series: [{column: 'magnetisation_per_spin', label: 'm per spin'}]},
    ]},
    partibox: {x: 'seconds', xTitle: 'time of the run (s)', parameters: [
      {column: 'method', label: 'method', text: true},
      {column: 'N', label: 'N (atoms)'},
    ], charts: [
      {title: 'temperatures', yTitle: 'T (reduced units)', yAxis: 'T', series: [
        {column: 'T', label: 'T'},
        // The demon's in NVE Monte Carlo, the kinetic one in dynamics, none in NVT Monte Carlo.
        {column: 'Td_or_Tk', label: 'Td or Tk', labelOf: function(row) {
          if (!row.Td_or_Tk) return 'Td or Tk';
          return /MD$/.test(row.method) ? 'Tk' : 'Td';
        }},
      ]},
      {title: 'pressure', yTitle: 'P (reduced units)', yAxis: 'P', series: [{column: 'P', label: 'P'}]},
    ]},
    ensembox: {x: 'iteration', xTitle: 'iteration', parameters: [
      {column: 'ensemble', label: 'ensemble', text: true},
      {column: 'potential', label: 'potential', text: true},
      {column: 'beta_eps', label: '\u00df*\u03b5'},
      {column: 'sigma', label: '\u03c3 (disk diameters)'},
      {column: 'beta_P', label: '\u00df*P'},
      {column: 'beta_mu', label: '\u00df*\u00b5`+ln<N>'},
    ], charts: [
      {title: 'number of disks', yTitle: 'N (disks)', yAxis: 'N',
       series: [{column: 'N1', label: 'N box 1'}, {column: 'N2', label: 'N box 2'}]},
      {title: 'density', yTitle: '\u03c1 (disks per unit area, reduced units)', yAxis: '\u03c1',
       series: [{column: 'rho1', label: '\u03c1 box 1'}, {column: 'rho2', label: '\u03c1 box 2'}]},
      {title: 'energy per particle', yTitle: 'u (reduced units, \u03b5)', yAxis: 'u (\u03b5)',
       series: [{column: 'u1', label: 'u box 1'}, {column: 'u2', label: 'u box 2'}]},
      {title: 'acceptance ratios', yTitle: 'fraction accepted', yAxis: 'fraction', series: [
        {column: 'ar_displacement', label: 'displacement'},
        {column: 'ar_volume', label: 'area'},
        {column: 'ar_transfer', label: 'transfer'},
      ]},
    ]},
  };

  // A short text of a field: integers whole, reals to 5 significant digits
  // and no trailing zeros (0.008, not 0.0080000).
  function shortText(value) {
    if (value === null) return '\u2013';
    if (Number.isInteger(value) && Math.abs(value) < 1e9) return String(value);
    return String(Number(value.toPrecision(5)));
  }

  function fieldValue(text) {
    if (text === undefined || text === '') return null;
    var value = Number(text);
    return Number.isFinite(value) ? value : null;
  }

  // Builds the panel of program (one of kPanels) in container.
  function LivePanel(container, program) {
    this.layout = kPanels[program];
    this.container = container;
    this.columns = null;  // header name -> field index
    this.xs = [];
    this.series = [];     // {layout, ys, value, numberEl, labelEl}
    this.charts = [];
    this.lastRow = null;
    this.parameters = [];  // {layout, text, el}
    this.marks = [];       // x of each row whose parameters differ from the row before
    this.timers = {numbers: 0, charts: 0};
    this.drawn = {numbers: -Infinity, charts: -Infinity};  // when they were last drawn
    this.build();
  }

  LivePanel.prototype.build = function() {
    var self = this, numbers = document.createElement('dl');
    numbers.className = 'numbers';
    numbers.setAttribute('aria-live', 'off');
    (this.layout.parameters || []).forEach(function(layout) {
      var term = document.createElement('dt'), value = document.createElement('dd');
      term.textContent = layout.label;
      value.textContent = '\u2013';
      value.dataset.column = layout.column;
      numbers.append(term, value);
      self.parameters.push({layout: layout, text: null, el: value});
    });
    var charts = document.createElement('div');
    charts.className = 'charts';
    this.layout.charts.forEach(function(chartLayout) {
      var first = self.series.length;
      chartLayout.series.forEach(function(seriesLayout) {
        var term = document.createElement('dt'), value = document.createElement('dd');
        term.textContent = seriesLayout.label;
        value.textContent = '\u2013';
        value.dataset.column = seriesLayout.column;
        numbers.append(term, value);
        self.series.push({layout: seriesLayout, ys: [], value: null, numberEl: value, labelEl: term});
      });
      var box = document.createElement('figure');
      box.className = 'chart';
      var caption = document.createElement('figcaption');
      caption.textContent = chartLayout.yTitle + ' against ' + self.layout.xTitle;
      box.appendChild(caption);
      charts.appendChild(box);
      self.charts.push({layout: chartLayout, first: first, count: chartLayout.series.length, el: box, plot: null});
    });
    this.container.append(numbers, charts);
    if (window.ResizeObserver) {
      new ResizeObserver(function() { self.resize(); }).observe(this.container);
    }
  };

  LivePanel.prototype.width = function() {
    return Math.max(160, Math.floor(this.container.clientWidth));
  };

  // The charts are made at the first drawing, when uPlot has loaded and the panel has its width.
  LivePanel.prototype.makeCharts = function() {
    var self = this;
    if (!window.uPlot) return;
    this.charts.forEach(function(chart) {
      // The readout shows numbers as the panel does.
      var readout = function(u, value) { return value === null || value === undefined ? '\u2013' : shortText(value); };
      var series = [{label: self.layout.x, value: readout}];
      for (var i = 0; i < chart.count; ++i) {
        series.push({label: self.series[chart.first + i].layout.label, stroke: kColours[i], width: 1.5,
                     points: {show: false}, value: readout});
      }
      chart.plot = new uPlot({
        width: self.width(), height: kChartHeight, series: series,
        scales: {x: {time: false}}, legend: {live: true}, cursor: {show: true, drag: {x: false, y: false}},
        axes: [{size: 30, label: self.layout.xTitle, labelSize: 18},
               {size: 56, label: chart.layout.yAxis, labelSize: 18}],
        hooks: {draw: [function(u) { self.drawMarks(u); }]},
      }, self.chartData(chart), chart.el);
      chart.el.dataset.yTitle = chart.layout.yTitle;
      // A finger gets the readout where it touches, as a mouse does where it hovers.
      var over = chart.plot.over;
      ['pointerdown', 'pointermove'].forEach(function(type) {
        over.addEventListener(type, function(e) {
          if (e.pointerType !== 'touch') return;
          var r = over.getBoundingClientRect();
          chart.plot.setCursor({left: e.clientX - r.left, top: e.clientY - r.top});
        });
      });
    });
  };

  // A line down each chart where a parameter changed.
  LivePanel.prototype.drawMarks = function(u) {
    var ctx = u.ctx, box = u.bbox;
    ctx.save();
    ctx.strokeStyle = kMarkColour;
    ctx.lineWidth = 1;
    ctx.setLineDash([4, 3]);
    this.marks.forEach(function(x) {
      var at = Math.round(u.valToPos(x, 'x', true)) + 0.5;
      if (at < box.left || at > box.left + box.width) return;
      ctx.beginPath();
      ctx.moveTo(at, box.top);
      ctx.lineTo(at, box.top + box.height);
      ctx.stroke();
    });
    ctx.restore();
  };

  // Copies: the rows that come later must not change what a chart holds.
  LivePanel.prototype.chartData = function(chart) {
    var data = [this.xs.slice()];
    for (var i = 0; i < chart.count; ++i) data.push(this.series[chart.first + i].ys.slice());
    return data;
  };

  LivePanel.prototype.resize = function() {
    var width = this.width();
    this.charts.forEach(function(chart) {
      if (chart.plot && chart.plot.width !== width) chart.plot.setSize({width: width, height: kChartHeight});
    });
  };

  // Every other point, the last one kept.
  function halve(values) {
    var kept = [];
    for (var i = values.length % 2 === 0 ? 1 : 0; i < values.length; i += 2) kept.push(values[i]);
    return kept;
  }

  LivePanel.prototype.clear = function() {
    this.xs = [];
    this.marks = [];
    this.series.forEach(function(s) { s.ys = []; });
  };

  // One row of the log as its text; header() gives the log's header row.
  LivePanel.prototype.take = function(text, header) {
    if (!this.columns) {
      this.columns = {};
      var names = header().split(',');
      for (var c = 0; c < names.length; ++c) this.columns[names[c]] = c;
    }
    var fields = text.split(','), columns = this.columns;
    var x = fieldValue(fields[columns[this.layout.x]]);
    if (x === null) return;
    // A new run starts its count again.
    if (this.xs.length && x < this.xs[this.xs.length - 1]) this.clear();
    var changed = false;
    for (var p = 0; p < this.parameters.length; ++p) {
      var parameter = this.parameters[p], text = fields[columns[parameter.layout.column]];
      if (text === undefined) text = '';
      if (parameter.text !== null && parameter.text !== text) changed = true;
      parameter.text = text;
    }
    if (changed && this.xs.length) {
      this.marks.push(x);
      if (this.marks.length > kMostMarks) this.marks.shift();
    }
    this.xs.push(x);
    for (var i = 0; i < this.series.length; ++i) {
      var s = this.series[i], value = fieldValue(fields[columns[s.layout.column]]);
      s.ys.push(value);
      s.value = value;
    }
    if (this.xs.length > kMostPoints) {
      this.xs = halve(this.xs);
      this.series.forEach(function(s) { s.ys = halve(s.ys); });
    }
    this.lastRow = fields;
    this.schedule();
  };

  LivePanel.prototype.schedule = function() {
    this.later('numbers', kNumbersMs);
    this.later('charts', kChartsMs);
  };

  LivePanel.prototype.later = function(part, interval) {
    if (this.timers[part]) return;
    var self = this, wait = Math.max(0, interval - (performance.now() - this.drawn[part]));
    this.timers[part] = setTimeout(function() {
      self.timers[part] = 0;
      self.drawn[part] = performance.now();
      if (part === 'numbers') self.drawNumbers(); else self.drawCharts();
    }, wait);
  };

  LivePanel.prototype.drawNumbers = function() {
    var row = {};
    if (this.lastRow) {
      for (var name in this.columns) row[name] = this.lastRow[this.columns[name]];
    }
    this.parameters.forEach(function(p) {
      var text = p.text === null || p.text === '' ? null : p.text;
      p.el.textContent = p.layout.text ? text || '\u2013' : shortText(fieldValue(text === null ? undefined : text));
    });
    var self = this;
    this.series.forEach(function(s, i) {
      s.numberEl.textContent = shortText(s.value);
      if (!s.layout.labelOf) return;
      // The number and the chart's key name the quantity alike.
      var label = s.layout.labelOf(row);
      s.labelEl.textContent = label;
      self.charts.forEach(function(chart) {
        if (!chart.plot || i < chart.first || i >= chart.first + chart.count) return;
        var keys = chart.el.querySelectorAll('.u-legend .u-series .u-label');
        if (keys[i - chart.first + 1]) keys[i - chart.first + 1].textContent = label;
      });
    });
  };

  LivePanel.prototype.drawCharts = function() {
    var self = this;
    if (!this.charts[0].plot) {
      this.makeCharts();
      return;
    }
    this.charts.forEach(function(chart) { chart.plot.setData(self.chartData(chart)); });
  };

  // The panel of program in container; null for a page without one.
  window.makeLivePanel = function(container, program) {
    return container && kPanels[program] ? new LivePanel(container, program) : null;
  };
})();
