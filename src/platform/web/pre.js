// Runs before the game starts (the browser build's --pre-js): the save folder
// in the browser's persistent storage, read back before main().
//
// /save is an IndexedDB-backed folder (IDBFS): the game's preference file
// lives there, in memory while the page runs. The engine calls
// Module.oreworksPersist() after every flush that wrote something; that copies
// the folder to IndexedDB (one copy at a time; a request during a copy runs
// again after it). A browser that refuses storage leaves /save in memory only:
// the game plays, the page says progress will not be kept.
// The browser's animation frames pace the loop (Window::Swap waits for the
// next one), so the loop's own frame cap stays out of the way.
Module['arguments'] = ['--data-dir', '/save', '--fps', '1000'].concat(Module['arguments'] || []);
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var persistent = true;
  FS.mkdir('/save');
  try {
    FS.mount(IDBFS, {}, '/save');
  } catch (e) {
    persistent = false;
  }
  var saving = false, again = false;
  Module['oreworksSaves'] = 0;  // copies finished
  Module['oreworksSaving'] = function () { return saving || again; };
  Module['oreworksPersist'] = function () {
    if (!persistent) return;
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) {
        console.warn('oreworks: progress could not be saved to the browser storage: ' + err);
      } else {
        Module['oreworksSaves']++;
      }
      if (again) { again = false; Module['oreworksPersist'](); }
    });
  };
  var refused = function (why) {
    persistent = false;
    if (Module['onStorageRefused']) Module['onStorageRefused'](String(why));
  };
  if (!persistent) { refused('no storage folder'); return; }
  addRunDependency('oreworks-save');
  try {
    FS.syncfs(true, function (err) {
      if (err) refused(err && err.message ? err.message : err);
      removeRunDependency('oreworks-save');
    });
  } catch (e) {
    refused(e && e.message ? e.message : e);
    removeRunDependency('oreworks-save');
  }
});

// The game's state for the page's tests (app/PageHooks.h).
Module['oreworksState'] = function () {
  return JSON.parse(UTF8ToString(Module['_oreworks_state_json']()));
};
