// The page around the program: the picture and its fit to the screen, the
// #status element, the buttons, the browser's keys when the picture has
// the focus, the page's two languages, its parameters and its failures,
// and the yields of the program's loop to the browser. It runs ahead of
// the compiled program in ripple.js; the program calls the functions of
// RipplePage.

// From a server, the program's module is fetched and compiled from the
// first moment this script runs, while the page is set up around it; a
// server that does not say it sends WebAssembly gets the plain way. The
// compiled program's own start (below) takes it from here.
var rippleCompiled = /^https?:$/.test(location.protocol) && typeof WebAssembly === 'object' &&
        typeof WebAssembly.compileStreaming === 'function' ?
    WebAssembly.compileStreaming(fetch('ripple.wasm', {credentials: 'same-origin'}))
        .catch(() => fetch('ripple.wasm', {credentials: 'same-origin'})
                         .then((response) => response.arrayBuffer())
                         .then((bytes) => WebAssembly.compile(bytes))) :
    null;

var RipplePage = (function () {
  'use strict';
  const kWidth = 640;
  const kHeight = 480;
  const kLargestScale = 16;
  const kLastStart = 16;
  // The player's rates, in images a second (player.h).
  const kSlowestPlay = 1;
  const kFastestPlay = 60;
  const kDefaultPlay = 8;
  const kStates = ['drawing', 'waiting', 'ended'];
  const kShift = 1;
  const kCtrl = 2;
  const kAlt = 4;
  const kCapsLock = 8;
  const kNumLock = 16;
  // A held « A » button types as a held key does on a PC: once, then
  // after half a second 25 times a second.
  const kRepeatDelayMs = 500;
  const kRepeatMs = 40;
  // The width of the focus ring in CSS pixels, as the style sheet draws it.
  const kFocusRing = 3;
  // What the program's failures are about (PageFailure in browser_page.h);
  // any other is the run's own.
  const kFailureKeyScript = 0;
  const kFailurePace = 1;

  // Every word the page shows, in its two languages. The picture's own
  // captions are drawn by the program and stay French.
  const kWords = {
    fr: {
      title: 'ripple — une onde circulaire, image par image',
      description: 'Une onde circulaire en seize gris et sa coupe, dessinées image par image : ' +
          'A pour l\'image suivante, Échap pour quitter.',
      screen: 'L\'onde et sa coupe. Touches : A, image suivante ; Échap, quitter.',
      keyA: 'Image suivante (touche A ; maintenu, il répète)',
      keyEsc: 'Échap',
      keyEscTitle: 'Quitter (touche Échap)',
      play: 'Lecture',
      pause: 'Pause',
      playTitle: 'Lecture et pause (Espace)',
      slower: 'Plus lent',
      slowerTitle: 'Plus lent (touche -)',
      faster: 'Plus vite',
      fasterTitle: 'Plus vite (touche +)',
      rate: (rate) => `${rate} images/s`,
      fullscreen: 'Plein écran',
      fullscreenTitle: 'Plein écran (Alt+Entrée)',
      whole: 'Pixels entiers',
      wholeTitle: 'Agrandir par un nombre entier, pixel pour pixel',
      captureTitle: 'Enregistrer l\'image affichée en PNG',
      help: 'Ce que vous voyez',
      language: 'English',
      languageTitle: 'Show the page in English',
      loading: 'Chargement…',
      ended: 'Le programme est terminé.',
      restart: 'Recommencer',
      badLink: (name, why) => `Ce lien ne peut pas être suivi : ${name} ${why}.`,
      wholeNumber: (low, high, value) =>
          `prend un nombre entier de ${low} à ${high.toLocaleString('fr-FR')}, pas « ${value} »`,
      language2: (value) => `prend fr ou en, pas « ${value} »`,
      withKeys: 'et ?keys= ne vont pas ensemble : le script dit déjà quand vient chaque touche',
      token: (token, why) => `contient « ${token} », ${why}`,
      tokenUnread: (token) => `contient « ${token} », que le programme ne sait pas lire`,
      reasons: {
        'not a key': 'qui n\'est pas une touche',
        'gives no key on a PC keyboard': 'qu\'aucune touche d\'un clavier de PC ne donne',
        'has no character in code page 437': 'dont le caractère manque à la page de code 437',
        'unknown key name': 'un nom de touche inconnu',
        'keys after the column are separated by commas':
            'où les touches après la colonne se séparent par des virgules',
        'a key is missing after the last comma': 'où il manque une touche après la dernière virgule',
        'repeat a token as TOKEN*N, N a whole number from 1 up, as in A*16':
            'où une répétition s\'écrit TOUCHE*N, N entier à partir de 1, comme A*16',
        'write a column as @N: followed by keys, as in @5:<Esc>':
            'où une colonne s\'écrit @N: suivi de touches, comme @5:<Esc>',
        'the column must be 0 to 639': 'où la colonne va de 0 à 639',
        'no key after the column': 'sans touche après la colonne',
      },
      runFailed: 'Le programme s\'est arrêté sur une erreur. Rechargez la page pour le relancer.',
      cannotStart: 'Le programme ne peut pas démarrer dans ce navigateur : il lui faut ' +
          'WebAssembly. Essayez un navigateur récent.',
    },
    en: {
      title: 'ripple — a circular wave, image by image',
      description: 'A circular wave in sixteen greys and its cross-section, drawn image by image: ' +
          'A for the next image, Esc to quit.',
      screen: 'The wave and its cross-section. Keys: A, next image; Esc, quit.',
      keyA: 'Next image (key A; held, it repeats)',
      keyEsc: 'Esc',
      keyEscTitle: 'Quit (key Esc)',
      play: 'Play',
      pause: 'Pause',
      playTitle: 'Play and pause (Space)',
      slower: 'Slower',
      slowerTitle: 'Slower (key -)',
      faster: 'Faster',
      fasterTitle: 'Faster (key +)',
      rate: (rate) => `${rate} images/s`,
      fullscreen: 'Full screen',
      fullscreenTitle: 'Full screen (Alt+Enter)',
      whole: 'Whole pixels',
      wholeTitle: 'Enlarge by a whole number, pixel for pixel',
      captureTitle: 'Save the image shown as a PNG',
      help: 'What you see',
      language: 'Français',
      languageTitle: 'Afficher la page en français',
      loading: 'Loading…',
      ended: 'The program has ended.',
      restart: 'Start again',
      badLink: (name, why) => `This link cannot be followed: ${name} ${why}.`,
      wholeNumber: (low, high, value) =>
          `takes a whole number from ${low} to ${high.toLocaleString('en-GB')}, not “${value}”`,
      language2: (value) => `takes fr or en, not “${value}”`,
      withKeys: 'and ?keys= do not go together: the script already says when each key comes',
      token: (token, why) => `holds “${token}”, ${why}`,
      tokenUnread: (token) => `holds “${token}”, which the program cannot read`,
      reasons: {
        'not a key': 'which is not a key',
        'gives no key on a PC keyboard': 'which no key of a PC keyboard gives',
        'has no character in code page 437': 'whose character code page 437 lacks',
        'unknown key name': 'an unknown key name',
        'keys after the column are separated by commas':
            'where the keys after the column are separated by commas',
        'a key is missing after the last comma': 'where a key is missing after the last comma',
        'repeat a token as TOKEN*N, N a whole number from 1 up, as in A*16':
            'where a repetition is written TOKEN*N, N a whole number from 1 up, as in A*16',
        'write a column as @N: followed by keys, as in @5:<Esc>':
            'where a column is written @N: followed by keys, as in @5:<Esc>',
        'the column must be 0 to 639': 'where the column goes from 0 to 639',
        'no key after the column': 'with no key after the column',
      },
      runFailed: 'The program stopped on an error. Reload the page to start it again.',
      cannotStart: 'The program cannot start in this browser: it needs WebAssembly. ' +
          'Try a recent browser.',
    },
  };

  const keyEvents = [];  // keydowns the program has not taken yet
  let resumeOnKey = null;  // the program's way back, while it waits for a key
  let running = false;
  let captures = 0;
  let language = 'fr';
  let failure = null;  // the failure shown, as a function of the words
  let parameters = {keys: null, pace: null, scale: null, start: 0, play: 0};
  let playState = {playing: false, rate: kDefaultPlay};
  let wholeNumbers = false;
  let firstImageShown = false;
  let holdTimer = null;
  let screen, screenContext, picture, pictureContext, pictureData, status, stage, notice;

  function element(id) {
    return document.getElementById(id);
  }

  // French for a browser that asks for it first, English otherwise; a
  // choice made with the switch is kept for the next visit, and ?lang=
  // says it for one link.
  function chooseLanguage(asked) {
    if (asked === 'fr' || asked === 'en') return asked;
    try {
      const kept = localStorage.getItem('ripple-language');
      if (kept === 'fr' || kept === 'en') return kept;
    } catch (unavailable) {
      // No storage (a private window, a file: page in some browsers).
    }
    const first = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return first.toLowerCase().startsWith('fr') ? 'fr' : 'en';
  }

  function showLanguage() {
    const words = kWords[language];
    document.documentElement.lang = language;
    document.title = words.title;
    document.querySelector('meta[name="description"]').content = words.description;
    for (const node of document.querySelectorAll('[data-text]')) {
      node.textContent = words[node.dataset.text];
    }
    for (const node of document.querySelectorAll('[data-title]')) {
      node.title = words[node.dataset.title];
    }
    for (const node of document.querySelectorAll('[data-label]')) {
      node.setAttribute('aria-label', words[node.dataset.label]);
    }
    showPlayState();
    screen.setAttribute('aria-label', words.screen);
    const other = language === 'fr' ? 'en' : 'fr';
    const switchButton = element('language');
    switchButton.textContent = words.language;
    switchButton.lang = other;
    switchButton.title = words.languageTitle;
    for (const panel of document.querySelectorAll('#about [data-lang]')) {
      panel.hidden = panel.dataset.lang !== language;
    }
    element('about').setAttribute('aria-labelledby', `about-${language}-title`);
    // The status is the page's words only while the program loads or once
    // it has failed; otherwise it is the caption of the image shown.
    if (failure !== null) {
      status.textContent = failure(words);
    } else if (status.dataset.state === undefined) {
      status.textContent = words.loading;
    }
  }

  // The play button names what it does: « Lecture » while paused, « Pause »
  // while playing; the rate is shown between − and +.
  function showPlayState() {
    const words = kWords[language];
    element('play').textContent = playState.playing ? words.pause : words.play;
    element('rate').textContent = words.rate(playState.rate);
  }

  // Shows one failure, in words of the page's language, in place of the
  // picture's status; the buttons that type are off and nothing else is
  // said.
  function showFailure(describe) {
    failure = describe;
    running = false;
    status.dataset.state = 'error';
    status.textContent = describe(kWords[language]);
    for (const id of kTypingButtons) element(id).disabled = true;
    notice.hidden = true;
  }

  // The page's parameters, each read here once: ?keys=SCRIPT types a key
  // script as the keyboard, ?start=N opens on image N, ?play=N plays at N
  // images a second (?play alone at 8), ?scale=N fixes the scale, ?pace=N
  // draws N columns a second (the program checks the script and the
  // pace), ?lang= picks the language. A value that cannot be taken
  // is a failure, and the program does not start.
  function readParameters(query) {
    const read = {keys: query.get('keys'), pace: query.get('pace'), scale: null, start: 0, play: 0};
    const scale = query.get('scale');
    if (scale !== null) {
      read.scale = wholeNumber(scale, 1, kLargestScale);
      if (read.scale === null) return badWholeNumber('?scale=', 1, kLargestScale, scale);
    }
    const start = query.get('start');
    if (start !== null) {
      read.start = wholeNumber(start, 0, kLastStart);
      if (read.start === null) return badWholeNumber('?start=', 0, kLastStart, start);
      if (read.keys !== null) return (words) => words.badLink('?start=', words.withKeys);
    }
    const play = query.get('play');
    if (play !== null) {
      read.play = play === '' ? kDefaultPlay : wholeNumber(play, kSlowestPlay, kFastestPlay);
      if (read.play === null) return badWholeNumber('?play=', kSlowestPlay, kFastestPlay, play);
      if (read.keys !== null) return (words) => words.badLink('?play=', words.withKeys);
    }
    const asked = query.get('lang');
    if (asked !== null && asked !== 'fr' && asked !== 'en') {
      return (words) => words.badLink('?lang=', words.language2(shown(asked)));
    }
    return read;
  }

  function wholeNumber(text, low, high) {
    if (!/^[0-9]{1,7}$/.test(text)) return null;
    const value = Number(text);
    return value >= low && value <= high ? value : null;
  }

  function badWholeNumber(name, low, high, value) {
    return (words) => words.badLink(name, words.wholeNumber(low, high, shown(value)));
  }

  // A written value as a message quotes it: its first 40 characters, with
  // control characters as \xNN.
  function shown(text) {
    const characters = Array.from(text);
    let quoted = characters.slice(0, 40).join('');
    if (characters.length > 40) quoted += '…';
    return quoted.replace(/[\u0000-\u001f\u007f]/g,
                          (c) => '\\x' + c.charCodeAt(0).toString(16).padStart(2, '0'));
  }

  // The program's message for a script it cannot read, `key script token
  // "TOKEN": REASON`, in the page's words.
  function keyScriptFailure(message) {
    const match = /^key script token "([\s\S]*)": ([\s\S]*)$/.exec(message);
    return (words) => {
      if (match === null) return words.badLink('?keys=', words.tokenUnread(shown(message)));
      const token = shown(match[1]);
      // The reason may quote one key of an @N: token first.
      const reason = match[2].replace(/^"[\s\S]*" /, '');
      const why = words.reasons[reason];
      return words.badLink('?keys=', why ? words.token(token, why) : words.tokenUnread(token));
    };
  }

  // The picture is fitted to the room left by the bar, in device pixels:
  // by default the largest size that fits, drawn sharp: the canvas holds
  // the picture enlarged by the next whole number, pixel for pixel, and
  // the browser reduces it smoothly to the size shown, so that every pixel
  // of the picture takes the same room and only its edges are blended.
  // With « Pixels entiers » or ?scale=N, a whole number of device pixels
  // for each of its pixels, shown as they are.
  function largestFit(roomWidth, roomHeight) {
    return Math.max(1, Math.floor(Math.min(roomWidth, roomHeight * kWidth / kHeight)));
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = stage.getBoundingClientRect();
    const roomWidth = Math.floor(room.width * ratio);
    const roomHeight = Math.floor(room.height * ratio);
    let width;
    if (parameters.scale !== null) {
      width = kWidth * parameters.scale;
    } else if (wholeNumbers) {
      width = kWidth * Math.max(1, Math.floor(Math.min(roomWidth / kWidth, roomHeight / kHeight)));
    } else {
      width = largestFit(roomWidth, roomHeight);
      // The focus ring is drawn around the picture, never over it, and
      // the room clips it: a picture that would touch all four sides of
      // the room leaves the ring its width on each.
      const ring = Math.ceil(kFocusRing * ratio);
      if (roomWidth - width < 2 * ring && roomHeight - width * kHeight / kWidth < 2 * ring) {
        width = largestFit(roomWidth - 2 * ring, roomHeight - 2 * ring);
      }
    }
    const height = Math.max(1, Math.round(width * kHeight / kWidth));
    const times = Math.max(1, Math.ceil(width / kWidth));
    if (screen.width !== kWidth * times) {
      screen.width = kWidth * times;
      screen.height = kHeight * times;
    }
    screen.style.width = width / ratio + 'px';
    screen.style.height = height / ratio + 'px';
    screen.style.imageRendering = width === kWidth * times ? 'pixelated' : 'auto';
    paint();
  }

  // The screen is painted once the first image has ended (or the program
  // has): until then the enlargement would only slow the first image down,
  // on a canvas still black. A paced page (?pace=N) is there to watch the
  // sweep, and is painted from the start.
  function paint() {
    if (!firstImageShown && parameters.pace === null) return;
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, screen.width, screen.height);
  }

  function modifierBits(event) {
    // AltGr types characters; browsers that report it as Ctrl+Alt say so.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    let bits = 0;
    if (event.shiftKey) bits |= kShift;
    if (event.ctrlKey && !altGraph) bits |= kCtrl;
    if (event.altKey && !altGraph) bits |= kAlt;
    if (event.getModifierState && event.getModifierState('CapsLock')) bits |= kCapsLock;
    if (event.getModifierState && event.getModifierState('NumLock')) bits |= kNumLock;
    return bits;
  }

  function type(code, key, modifiers) {
    if (!running) return;
    keyEvents.push({code: code, key: key, modifiers: modifiers});
    if (resumeOnKey !== null) {
      const resume = resumeOnKey;
      resumeOnKey = null;
      afterTurn(resume);
    }
  }

  // The program's way back once the browser has done what is waiting: its
  // events, and a display refresh if one is due. A message to the page's
  // own channel comes back as a task of its own, with neither the wait for
  // the next refresh nor the delays browsers add to short timers.
  const turn = new MessageChannel();
  const afterTurnWaiting = [];
  turn.port1.onmessage = () => afterTurnWaiting.shift()();
  function afterTurn(then) {
    afterTurnWaiting.push(then);
    turn.port2.postMessage(null);
  }

  // Whether the browser has shown a display refresh since the last
  // picture: a new picture before then would never be seen.
  let pictureSeen = true;
  let refreshWatched = false;
  function watchNextRefresh() {
    pictureSeen = false;
    if (refreshWatched) return;
    refreshWatched = true;
    requestAnimationFrame(() => {
      refreshWatched = false;
      pictureSeen = true;
    });
  }

  // Keys the browser keeps for itself: reloading, its own fullscreen, its
  // tools, and every shortcut with Ctrl or the command key. They reach the
  // program all the same.
  function browserKeeps(event) {
    return event.ctrlKey || event.metaKey || ['F5', 'F11', 'F12'].includes(event.code);
  }

  // Keys typed while the picture has the focus; a key aimed at a button or
  // a link is that control's. Tab moves the focus on, and never reaches
  // the program.
  function onKeyDown(event) {
    if (event.isComposing || event.code === 'Tab') return;
    // A held key repeats into the program, not into these.
    if (!event.repeat) {
      if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
        toggleFullscreen();
      }
      if (event.code === 'PrintScreen' && !event.ctrlKey) capture();
    }
    if (!running) return;
    if (!event.metaKey) type(event.code, event.key, modifierBits(event));
    if (!browserKeeps(event)) event.preventDefault();
  }

  function typeA() {
    type('KeyA', 'a', 0);
  }

  function stopHolding() {
    clearTimeout(holdTimer);
    holdTimer = null;
  }

  // The « A » button pressed by a mouse, a pen or a finger types A at once
  // and repeats while it is held; it leaves the focus where it was, on the
  // picture. Enter or Space on the focused button types one A.
  function watchKeyA(button) {
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || button.disabled) return;
      event.preventDefault();
      stopHolding();
      button.setPointerCapture(event.pointerId);
      typeA();
      const repeat = () => {
        typeA();
        holdTimer = setTimeout(repeat, kRepeatMs);
      };
      holdTimer = setTimeout(repeat, kRepeatDelayMs);
    });
    for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(end, stopHolding);
    }
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    button.addEventListener('click', (event) => {
      if (event.detail === 0) typeA();
    });
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch((why) => {
        console.warn('ripple: no fullscreen here: ' + why.message);
      });
    }
  }

  // The PNG of the picture, which holds exactly the colours shown.
  function capture() {
    picture.toBlob((blob) => {
      if (blob === null) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      captures += 1;
      link.download = 'ripple-' + String(captures).padStart(4, '0') + '.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  }

  // The buttons that type for the user; a key script is the keyboard.
  const kTypingButtons = ['key-a', 'key-esc', 'play', 'slower', 'faster'];

  function setRunning(on) {
    running = on;
    for (const id of kTypingButtons) element(id).disabled = !on || parameters.keys !== null;
    notice.hidden = on;
    if (!on) stopHolding();
  }

  // A text for the program, in its own allocation with its length: the
  // stack would not hold a long one, and a NUL inside must stay.
  function heapText(text) {
    if (text === null) return {at: 0, bytes: 0};
    const bytes = new TextEncoder().encode(text);
    const at = Module._malloc(bytes.length + 1);
    if (at === 0) throw new Error('out of memory for a text of ' + bytes.length + ' bytes');
    HEAPU8.set(bytes, at);
    HEAPU8[at + bytes.length] = 0;
    return {at: at, bytes: bytes.length};
  }

  function run() {
    keyEvents.length = 0;
    setRunning(true);
    screen.focus({preventScroll: true});
    let keys = null;
    let pace = null;
    try {
      keys = heapText(parameters.keys);
      pace = heapText(parameters.pace);
    } catch (why) {
      console.warn('ripple: ' + why.message);
      showFailure((words) => words.runFailed);
      return;
    }
    playState = {playing: false, rate: parameters.play || kDefaultPlay};
    showPlayState();
    Module.ccall('ripple_run', 'number',
                 ['number', 'number', 'number', 'number', 'number', 'number'],
                 [keys.at, keys.bytes, pace.at, pace.bytes, parameters.start, parameters.play],
                 {async: true})
        .then(() => {
          if (failure !== null) return;
          // Nothing plays once the program has ended.
          playState = {playing: false, rate: playState.rate};
          showPlayState();
          setRunning(false);
          element('restart').focus();
        }, (why) => {
          console.warn('ripple: the run failed: ' + why);
          showFailure((words) => words.runFailed);
        })
        .finally(() => {
          if (keys.at !== 0) Module._free(keys.at);
          if (pace.at !== 0) Module._free(pace.at);
        });
  }

  // The service worker keeps the page for use without a network; pages
  // opened from the disk have none.
  function keepForOffline() {
    if (location.protocol === 'file:') {
      for (const note of document.querySelectorAll('.from-disk')) note.hidden = false;
    }
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
    navigator.serviceWorker.register('sw.js').catch((why) => {
      console.warn('ripple: the page is not kept for offline use: ' + why.message);
    });
  }

  // What can be set up before the program is there: the words, the fit,
  // the controls.
  function prepare() {
    screen = element('screen');
    screenContext = screen.getContext('2d', {alpha: false});
    picture = element('picture');
    pictureContext = picture.getContext('2d', {alpha: false});
    pictureData = pictureContext.createImageData(kWidth, kHeight);
    status = element('status');
    stage = element('stage');
    notice = element('ended');
    const query = new URLSearchParams(location.search);
    language = chooseLanguage(query.get('lang'));
    const read = readParameters(query);
    showLanguage();
    if (typeof read === 'function') {
      showFailure(read);
    } else {
      parameters = read;
    }
    new ResizeObserver(fit).observe(stage);
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', () => {
      element('fullscreen').setAttribute('aria-pressed', String(document.fullscreenElement !== null));
    });
    screen.addEventListener('keydown', onKeyDown);
    screen.addEventListener('pointerdown', () => screen.focus({preventScroll: true}));
    // A button of the bar clicked or touched leaves the keyboard where it
    // was, with the picture: A or Space typed after « Plein écran » is the
    // program's, not the button's. Reached by Tab, a button keeps it.
    for (const button of document.querySelectorAll('#bar button')) {
      button.addEventListener('mousedown', (event) => event.preventDefault());
    }
    watchKeyA(element('key-a'));
    // These type their key.
    const typing = [{id: 'key-esc', code: 'Escape', key: 'Escape'},
                    {id: 'play', code: 'Space', key: ' '},
                    {id: 'slower', code: 'NumpadSubtract', key: '-'},
                    {id: 'faster', code: 'NumpadAdd', key: '+'}];
    for (const button of typing) {
      element(button.id).addEventListener('click', () => type(button.code, button.key, 0));
    }
    element('fullscreen').addEventListener('click', toggleFullscreen);
    element('capture').addEventListener('click', capture);
    element('restart').addEventListener('click', run);
    element('whole').addEventListener('click', () => {
      wholeNumbers = !wholeNumbers;
      element('whole').setAttribute('aria-pressed', String(wholeNumbers));
      fit();
    });
    element('language').addEventListener('click', () => {
      language = language === 'fr' ? 'en' : 'fr';
      try {
        localStorage.setItem('ripple-language', language);
      } catch (unavailable) {
        // Kept for this visit only.
      }
      showLanguage();
    });
    // The observer fits the picture before the page is first shown.
    window.addEventListener('load', keepForOffline);
    if (typeof WebAssembly !== 'object') showFailure((words) => words.cannotStart);
  }

  function start() {
    performance.mark('ripple-ready');
    if (failure === null) run();
  }

  return {
    prepare: prepare,
    start: start,

    // A start-up failure of the program itself: the browser could not
    // compile or run it.
    abort: function (what) {
      console.warn('ripple: the program could not start: ' + what);
      if (status) showFailure((words) => words.cannotStart);
    },

    showPicture: function (rgba) {
      pictureData.data.set(rgba);
      pictureContext.putImageData(pictureData, 0, 0);
      paint();
      watchNextRefresh();
    },

    pictureWanted: function () {
      return pictureSeen;
    },

    showPlayState: function (playing, rate) {
      playState = {playing: playing, rate: rate};
      showPlayState();
    },

    showBorder: function (red, green, blue) {
      document.body.style.backgroundColor = 'rgb(' + red + ',' + green + ',' + blue + ')';
    },

    showStatus: function (state, imagesEnded, caption) {
      if (failure !== null) return;
      // For the benchmarks: how long the page took to its first image.
      if (imagesEnded === 1 && status.dataset.images === '0') {
        performance.mark('ripple-first-image');
      }
      if (!firstImageShown && kStates[state] !== 'drawing') {
        firstImageShown = true;
        paint();
      }
      status.dataset.state = kStates[state];
      status.dataset.images = String(imagesEnded);
      // Only a new text is announced by a screen reader.
      if (status.textContent !== caption) status.textContent = caption;
    },

    showFailure: function (kind, detail) {
      if (kind === kFailureKeyScript) {
        showFailure(keyScriptFailure(detail));
      } else if (kind === kFailurePace) {
        showFailure(badWholeNumber('?pace=', 1, Module._ripple_fastest_pace(), detail));
      } else {
        console.warn('ripple: ' + detail);
        showFailure((words) => words.runFailed);
      }
    },

    takeKeyEvent: function () {
      return keyEvents.length > 0 ? keyEvents.shift() : null;
    },

    // The program's yields. A paced page waits for the browser's next
    // display refresh; a slice of drawing only lets the browser do what is
    // waiting; a wait for a key lasts until one comes, or not at all when
    // one has come already.
    nextRefresh: function () {
      return new Promise((resume) => requestAnimationFrame(() => resume()));
    },

    nextTurn: function () {
      return new Promise((resume) => afterTurn(resume));
    },

    nextKeyEvent: function () {
      return new Promise((resume) => {
        if (keyEvents.length > 0) {
          resume();
        } else {
          resumeOnKey = () => resume();
        }
      });
    },
  };
})();

RipplePage.prepare();
Module['onRuntimeInitialized'] = RipplePage.start;
Module['onAbort'] = RipplePage.abort;

if (rippleCompiled !== null) {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    rippleCompiled.then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receiveInstance(instance), (why) => RipplePage.abort(why));
    return {};
  };
}

// Opened from the disk, the page cannot fetch ripple.wasm: the same bytes
// come as the script ripple-wasm.js, which calls rippleWasmLoaded.
if (location.protocol === 'file:') {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    window.rippleWasmLoaded = function (base64) {
      const text = atob(base64);
      const bytes = new Uint8Array(text.length);
      for (let at = 0; at < text.length; at++) bytes[at] = text.charCodeAt(at);
      WebAssembly.instantiate(bytes, imports)
          .then((made) => receiveInstance(made.instance), (why) => RipplePage.abort(why));
    };
    const script = document.createElement('script');
    script.src = 'ripple-wasm.js';
    script.onerror = () => RipplePage.abort('ripple-wasm.js cannot be read');
    document.head.appendChild(script);
    return {};
  };
}
