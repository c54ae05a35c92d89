// The page side of the browser window (platform/window_web.cpp): the canvas
// size at the device pixel ratio, the primary pointer, keys, visibility, and
// the waits that hand control back to the browser between frames.
//
// Pointer rule: the first pointer down (finger or mouse) is the pointer; any
// other pointer is ignored until it lifts. Positions are drawable pixels with
// the origin at the bottom left, as the scene's input wants them.
mergeInto(LibraryManager["library"], {
  $OreworksWindow: {
    queue: [],
    primary: null,
    textInput: false,
    hidden: false,
    wake: null,  // resumes the loop while it waits (oreworks_wait_*)
    canvas: null,
    push: function (type, a, b) { OreworksWindow.queue.push([type, a || 0, b || 0]); },
    resumeNow: function () {
      var wake = OreworksWindow.wake;
      OreworksWindow.wake = null;
      if (wake) wake();
    },
    toPixels: function (e) {
      var c = OreworksWindow.canvas, r = c.getBoundingClientRect();
      var x = (e.clientX - r.left) * c.width / Math.max(1, r.width);
      var y = (r.bottom - e.clientY) * c.height / Math.max(1, r.height);
      return [x, y];
    },
    fit: function () {
      // The canvas fills its box at the device pixel ratio: text sharp on a 3x screen.
      var c = OreworksWindow.canvas, dpr = window.devicePixelRatio || 1;
      var w = Math.max(1, Math.round(c.clientWidth * dpr)), h = Math.max(1, Math.round(c.clientHeight * dpr));
      if (c.width !== w) c.width = w;
      if (c.height !== h) c.height = h;
    },
    keyOf: function (e) {
      switch (e.key) {
        case 's': case 'S': return 0;
        case 'p': case 'P': return 1;
        case 'b': case 'B': return 2;
        case 'Escape': return 3;
        case ' ': return 4;
        case 'Enter': return 5;
        case 'Backspace': return 6;
        case 'ArrowLeft': return 7;
        case 'ArrowRight': return 8;
        case 'ArrowUp': return 9;
        case 'ArrowDown': return 10;
      }
      return -1;
    },
    setHidden: function (hidden) {
      if (hidden === OreworksWindow.hidden) return;
      OreworksWindow.hidden = hidden;
      OreworksWindow.push(hidden ? 4 : 5);
      // Run the loop at once, so the game pauses and saves while the page still runs.
      OreworksWindow.resumeNow();
    },
  },

  oreworks_window_init__deps: ['$OreworksWindow'],
  oreworks_window_init: function () {
    var W = OreworksWindow, c = document.getElementById('canvas');
    W.canvas = c;
    W.fit();
    window.addEventListener('resize', W.fit);
    var down = function (e) {
      if (W.primary !== null) return;
      W.primary = e.pointerId;
      if (c.setPointerCapture) { try { c.setPointerCapture(e.pointerId); } catch (err) {} }
      var p = W.toPixels(e); W.push(1, p[0], p[1]);
      e.preventDefault();
    };
    var move = function (e) {
      if (e.pointerId !== W.primary) return;
      var p = W.toPixels(e); W.push(2, p[0], p[1]);
      e.preventDefault();
    };
    var up = function (e) {
      if (e.pointerId !== W.primary) return;
      W.primary = null;
      var p = W.toPixels(e); W.push(3, p[0], p[1]);
      e.preventDefault();
    };
    c.addEventListener('pointerdown', down);
    c.addEventListener('pointermove', move);
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    c.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    window.addEventListener('keydown', function (e) {
      if (e.repeat) return;
      var k = W.keyOf(e);
      if (k >= 0) W.push(6, k);
      if (W.textInput && e.key.length === 1) W.push(8, e.key.codePointAt(0));
    });
    window.addEventListener('keyup', function (e) {
      var k = W.keyOf(e);
      if (k >= 0) W.push(7, k);
    });
    document.addEventListener('visibilitychange', function () { W.setHidden(document.visibilityState === 'hidden'); });
    window.addEventListener('pagehide', function () { W.setHidden(true); });
    window.addEventListener('pageshow', function (e) { if (e.persisted) W.setHidden(false); });
    W.hidden = document.visibilityState === 'hidden';
  },

  oreworks_canvas_size__deps: ['$OreworksWindow'],
  oreworks_canvas_size: function (out) {
    var W = OreworksWindow, c = W.canvas, dpr = window.devicePixelRatio || 1;
    W.fit();
    HEAP32[out >> 2] = c.width;
    HEAP32[(out >> 2) + 1] = c.height;
    HEAP32[(out >> 2) + 2] = Math.round(c.clientWidth);
    HEAP32[(out >> 2) + 3] = Math.round(c.clientHeight);
    HEAP32[(out >> 2) + 4] = Math.round(160 * dpr);  // 1 CSS pixel is about 1 dp on phones
  },

  // The CSS env(safe-area-inset-*) values, read from the page's #safe-area
  // probe (an element placed by them), in drawable pixels.
  oreworks_safe_insets__deps: ['$OreworksWindow'],
  oreworks_safe_insets: function (out) {
    var c = OreworksWindow.canvas, probe = document.getElementById('safe-area');
    var l = 0, r = 0, t = 0, b = 0;
    if (probe) {
      var box = probe.getBoundingClientRect(), view = c.getBoundingClientRect();
      var sx = c.width / Math.max(1, view.width), sy = c.height / Math.max(1, view.height);
      l = Math.max(0, box.left - view.left) * sx;
      r = Math.max(0, view.right - box.right) * sx;
      t = Math.max(0, box.top - view.top) * sy;
      b = Math.max(0, view.bottom - box.bottom) * sy;
    }
    HEAPF32[out >> 2] = l;
    HEAPF32[(out >> 2) + 1] = r;
    HEAPF32[(out >> 2) + 2] = t;
    HEAPF32[(out >> 2) + 3] = b;
  },

  oreworks_next_event__deps: ['$OreworksWindow'],
  oreworks_next_event: function (out) {
    var e = OreworksWindow.queue.shift();
    if (!e) return 0;
    HEAPF32[out >> 2] = e[1];
    HEAPF32[(out >> 2) + 1] = e[2];
    return e[0];
  },

  oreworks_text_input__deps: ['$OreworksWindow'],
  oreworks_text_input: function (on) { OreworksWindow.textInput = !!on; },

  oreworks_hidden__deps: ['$OreworksWindow'],
  oreworks_hidden: function () { return OreworksWindow.hidden ? 1 : 0; },

  oreworks_wait_frame__deps: ['$OreworksWindow'],
  oreworks_wait_frame: function (vsync) {
    return Asyncify.handleSleep(function (wakeUp) {
      var W = OreworksWindow, done = false;
      var resume = function () { if (done) return; done = true; W.wake = null; wakeUp(); };
      W.wake = resume;
      if (Module['oreworksFrame']) Module['oreworksFrame']();
      if (vsync) {
        requestAnimationFrame(resume);
      } else {
        var ch = new MessageChannel();
        ch.port1.onmessage = resume;
        ch.port2.postMessage(0);
      }
    });
  },

  oreworks_wait_event__deps: ['$OreworksWindow'],
  oreworks_wait_event: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var W = OreworksWindow, done = false;
      var resume = function () { if (done) return; done = true; W.wake = null; wakeUp(); };
      W.wake = resume;
      setTimeout(resume, ms);
    });
  },
});
