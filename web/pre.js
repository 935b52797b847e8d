// Runs before the game's main: the data folder lives in the browser's IndexedDB, read in full before
// main starts (so the first title already shows the stored coins) and written back after each save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('data');
  FS.syncfs(true, function (err) {
    if (err) console.error('[error] data: cannot read the stored progress: ' + err);
    removeRunDependency('data');
  });
});

// One write-back at a time; a save during a write-back asks for one more after it.
(function () {
  var busy = false, again = false;
  Module.persistData = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('[error] data: cannot store the progress: ' + err);
      else console.log('[info] data: progress stored in the browser');
      if (again) { again = false; Module.persistData(); }
    });
  };
  // Logs and service records are appended between saves; a page going away keeps them too.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.persistData();
  });
})();
