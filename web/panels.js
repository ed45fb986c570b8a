// The live panel under the transcript: the running program's observables from
// the log's own rows (which reach the page whether or not the log is
// recorded), as numbers and as charts against the row's first column. A row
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

  // Per program: the x column, and the charts with their columns. label is
  // what the number and the chart's key say; a function of the row for a
  // column whose meaning depends on the method.
  var kPanels = {
    spinlat: {x: 'sweep', charts: [
      {title: 'energy per spin', series: [{column: 'energy_per_spin', label: 'E per spin'}]},
      {title: 'magnetisation per spin', series: [{column: 'magnetisation_per_spin', label: 'm per spin'}]},
    ]},
    partibox: {x: 'seconds', charts: [
      {title: 'temperatures', series: [
        {column: 'T', label: 'T'},
        // The demon's in NVE Monte Carlo, the kinetic one in dynamics, none in NVT Monte Carlo.
        {column: 'Td_or_Tk', label: 'Td or Tk', labelOf: function(row) {
          if (!row.Td_or_Tk) return 'Td or Tk';
          return /MD$/.test(row.method) ? 'Tk' : 'Td';
        }},
      ]},
      {title: 'pressure', series: [{column: 'P', label: 'P'}]},
    ]},
    ensembox: {x: 'iteration', charts: [
      {title: 'number of disks', series: [{column: 'N1', label: 'N box 1'}, {column: 'N2', label: 'N box 2'}]},
      {title: 'density', series: [{column: 'rho1', label: '\u03c1 box 1'}, {column: 'rho2', label: '\u03c1 box 2'}]},
      {title: 'energy per particle', series: [{column: 'u1', label: 'u box 1'}, {column: 'u2', label: 'u box 2'}]},
      {title: 'acceptance ratios', series: [
        {column: 'ar_displacement', label: 'displacement'},
        {column: 'ar_volume', label: 'area'},
        {column: 'ar_transfer', label: 'transfer'},
      ]},
    ]},
  };

  // A short text of a field: integers whole, reals to 5 significant digits.
  function shortText(value) {
    if (value === null) return '\u2013';
    if (Number.isInteger(value) && Math.abs(value) < 1e9) return String(value);
    return value.toPrecision(5);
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
    this.timers = {numbers: 0, charts: 0};
    this.drawn = {numbers: -Infinity, charts: -Infinity};  // when they were last drawn
    this.build();
  }

  LivePanel.prototype.build = function() {
    var self = this, numbers = document.createElement('dl');
    numbers.className = 'numbers';
    numbers.setAttribute('aria-live', 'off');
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
      caption.textContent = chartLayout.title + ' against ' + self.layout.x;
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
      var series = [{label: self.layout.x}];
      for (var i = 0; i < chart.count; ++i) {
        series.push({label: self.series[chart.first + i].layout.label, stroke: kColours[i], width: 1.5,
                     points: {show: false}});
      }
      chart.plot = new uPlot({
        width: self.width(), height: kChartHeight, series: series,
        scales: {x: {time: false}}, legend: {live: false}, cursor: {show: false},
        axes: [{size: 30}, {size: 56}],
      }, self.chartData(chart), chart.el);
    });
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
    this.series.forEach(function(s) {
      s.numberEl.textContent = shortText(s.value);
      if (s.layout.labelOf) s.labelEl.textContent = s.layout.labelOf(row);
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
