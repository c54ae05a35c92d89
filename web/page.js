// The page around the game: checks, loading bar, messages, and the start.
//
// 1. No WebGL 2: a message instead of the game (nothing is downloaded).
// 2. A second tab of the game: refused with a message; the first tab keeps
//    playing (a lock held for the page's lifetime; where the browser has no
//    Web Locks, as over plain http from another device, a broadcast asks
//    whether another tab answers).
// 3. The wasm and the packed assets download with a progress bar, then the
//    game starts; the bar goes when the first frame is drawn.
// 4. Storage refused (private mode, blocked site data): a notice that
//    progress will not be kept; the game plays.
(function () {
  'use strict';
  var GAME = 'oreworks';
  var files = ['oreworks.wasm', 'oreworks.data'];
  var $ = function (id) { return document.getElementById(id); };
  var started = performance.now();
  window.oreworksPage = { started: started, firstFrameMs: null, state: 'checking' };

  function showMessage(text, state) {
    $('loading').style.display = 'none';
    $('message-text').textContent = text;
    $('message').style.display = 'flex';
    window.oreworksPage.state = state;
  }
  function showNotice(text) {
    $('notice-text').textContent = text;
    $('notice').style.display = 'block';
  }
  $('notice-close').addEventListener('click', function () { $('notice').style.display = 'none'; });
  function setProgress(fraction, text) {
    var pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    $('bar').firstElementChild.style.width = pct + '%';
    $('bar').setAttribute('aria-valuenow', String(pct));
    if (text) $('status').textContent = text;
  }

  function hasWebGL2() {
    try {
      var c = document.createElement('canvas');
      return !!(window.WebGL2RenderingContext && c.getContext('webgl2'));
    } catch (e) {
      return false;
    }
  }

  // Calls start() when this is the only tab of the game, else refuse().
  function onlyTab(start, refuse) {
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request(GAME + '-game', { ifAvailable: true }, function (lock) {
        if (!lock) { refuse(); return; }
        start();
        return new Promise(function () {});  // held until the page goes
      });
      return;
    }
    if (!window.BroadcastChannel) { start(); return; }
    var channel = new BroadcastChannel(GAME + '-tabs'), answered = false, mine = false;
    channel.onmessage = function (e) {
      if (e.data === 'who' && mine) channel.postMessage('here');
      if (e.data === 'here' && !mine) answered = true;
    };
    channel.postMessage('who');
    setTimeout(function () {
      if (answered) { channel.close(); refuse(); return; }
      mine = true;
      start();
    }, 300);
  }

  // Downloads every file with one progress bar over their total size
  // (files.json gives the sizes: a compressed response's length is not them).
  function download(names, sizes) {
    var loaded = {}, totals = sizes || {};
    function report() {
      var l = 0, t = 0;
      names.forEach(function (n) { l += loaded[n] || 0; t += totals[n] || 0; });
      if (t > 0) setProgress(l / t, 'Loading… ' + (l / 1048576).toFixed(1) + ' / ' + (t / 1048576).toFixed(1) + ' MB');
    }
    return Promise.all(names.map(function (name) {
      return fetch(name, { credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
        if (!totals[name]) totals[name] = Number(response.headers.get('Content-Length')) || 0;
        if (!response.body || !response.body.getReader) return response.arrayBuffer();
        var reader = response.body.getReader(), chunks = [], size = 0;
        function pump() {
          return reader.read().then(function (r) {
            if (r.done) {
              var out = new Uint8Array(size), at = 0;
              chunks.forEach(function (c) { out.set(c, at); at += c.length; });
              return out.buffer;
            }
            chunks.push(r.value); size += r.value.length; loaded[name] = size; report();
            return pump();
          });
        }
        return pump();
      });
    }));
  }

  // Options from the address, for benchmarks and watching the bot:
  // ?bench-frames=N, ?autoplay, ?seed=N.
  function gameArguments() {
    var query = new URLSearchParams(location.search), args = [];
    var bench = query.get('bench-frames'), seed = query.get('seed');
    if (bench && /^[0-9]{1,6}$/.test(bench)) args.push('--bench-frames', bench);
    if (seed && /^[0-9]{1,10}$/.test(seed)) args.push('--seed', seed);
    if (query.has('autoplay')) args.push('--autoplay');
    return args;
  }

  function start() {
    window.oreworksPage.state = 'loading';
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    fetch('files.json', { credentials: 'same-origin' }).then(function (r) { return r.ok ? r.json() : {}; })
      .catch(function () { return {}; })
      .then(function (sizes) { return download(files, sizes); })
      .then(function (buffers) {
      setProgress(1, 'Starting…');
      var wasm = buffers[0], data = buffers[1];
      window.Module = {
        canvas: $('canvas'),
        arguments: gameArguments(),
        wasmBinary: wasm,
        getPreloadedPackage: function (name) { return name.indexOf('oreworks.data') >= 0 ? data : null; },
        print: function (t) {
          console.log(t);
          if (/^oreworks: \d+ frames at /.test(t)) window.oreworksPage.bench = t;
        },
        printErr: function (t) { console.warn(t); },
        onStorageRefused: function (why) {
          window.oreworksPage.storage = 'refused';
          console.warn('oreworks: browser storage refused: ' + why);
          showNotice('This browser does not let the game store data here: your progress will not be kept.');
        },
        oreworksFrame: function () {
          if (window.oreworksPage.firstFrameMs !== null) return;
          window.oreworksPage.firstFrameMs = performance.now() - started;
          window.oreworksPage.state = 'running';
          $('loading').style.display = 'none';
        },
        onAbort: function (what) {
          showMessage('The game stopped because of an error (' + what + '). Reload the page to play on; your progress up to the last save is kept.', 'crashed');
        },
        onExit: function (code) {
          if (code !== 0) showMessage('The game could not start (code ' + code + '). The browser console says why.', 'failed');
        },
      };
      var script = document.createElement('script');
      script.src = 'oreworks.js';
      script.onerror = function () { showMessage('The game could not be loaded (oreworks.js). Check the connection and reload.', 'failed'); };
      document.body.appendChild(script);
    }).catch(function (e) {
      showMessage('The game could not be loaded (' + e.message + '). Check the connection and reload.', 'failed');
    });
  }

  if (!hasWebGL2()) {
    showMessage('This browser cannot show the game: it has no WebGL 2. Try a current Chrome, Firefox, Safari or Edge, ' +
                'and check that hardware acceleration is switched on.', 'no-webgl2');
    return;
  }
  onlyTab(start, function () {
    showMessage('Oreworks is already open in another tab or window. Play on there, or close it and reload this page.', 'second-tab');
  });
})();
