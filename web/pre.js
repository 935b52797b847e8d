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

// Browsers let a page make sound only after a gesture of its user. SDL opens its audio context as main
// starts, so it waits suspended until the first tap or key, which resumes it. A resume the browser refuses
// (an event that counts as no gesture there) leaves the listeners for the next one.
(function () {
  var gestures = ['pointerup', 'touchend', 'mousedown', 'keydown'], done = false;
  function started(ctx) {
    if (done) return;
    done = true;
    gestures.forEach(function (g) { window.removeEventListener(g, resume, true); });
    console.log('[info] audio: the page plays sound at ' + ctx.sampleRate + ' Hz');
  }
  function resume() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (ctx.state === 'running') { started(ctx); return; }
    ctx.resume().then(function () {
      if (ctx.state === 'running') started(ctx);
    }, function () {});
  }
  gestures.forEach(function (g) { window.addEventListener(g, resume, true); });
})();
