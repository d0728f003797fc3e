// The page's language, French or English: ?lang= for a link, else the one
// chosen with the page's switch (kept in the browser), else the browser's
// own (French for fr*, English otherwise). The program hears it as --lang.
const kept = 'quinta:lang';

function stored() {
  try {
    return localStorage.getItem(kept);
  } catch {
    return null; // no storage for the page: the browser's language
  }
}

export function pageLanguage(params, browserLanguages = navigator.languages ?? [navigator.language]) {
  for (const choice of [(params.get('lang') ?? '').toLowerCase(), stored()]) {
    if (choice === 'fr' || choice === 'en') return choice;
  }
  return /^fr(-|$)/i.test(browserLanguages[0] ?? '') ? 'fr' : 'en';
}

// Blocks marked data-lang show in their language only; an element with
// data-fr holds its French text there, its English in the page.
export function showLanguage(lang) {
  document.documentElement.lang = lang;
  for (const block of document.querySelectorAll('[data-lang]')) block.hidden = block.dataset.lang !== lang;
  for (const element of document.querySelectorAll('[data-fr]')) {
    element.dataset.en ??= element.textContent;
    element.textContent = lang === 'fr' ? element.dataset.fr : element.dataset.en;
  }
}

// The switch names the other language; choosing it is kept and starts the
// game anew in it, as a link without ?lang= would.
export function languageSwitch(button, lang) {
  const other = lang === 'fr' ? 'en' : 'fr';
  button.textContent = other === 'fr' ? 'Français' : 'English';
  button.lang = other;
  button.addEventListener('click', () => {
    try {
      localStorage.setItem(kept, other);
    } catch {
      // Not kept: this visit only, by the link.
    }
    const next = new URLSearchParams(location.search);
    next.set('lang', other);
    const query = next.toString().replace(/=(&|$)/g, '$1');
    location.assign(location.pathname + '?' + query);
  });
}

// The page's own lines (the status line, the table's buttons), in its
// language; the game's texts are the program's.
const words = {
  en: {
    noWebAssembly: 'This browser cannot run the game: it has no WebAssembly.',
    scriptOutside: "A script is a file of the page's own folder.",
    notAGame: 'This link is not a game: it has characters no link of a game has.',
    // Which move of how many, with the line that stopped the viewer or its pause.
    place: (shown, total, fault, paused) =>
      `Move ${shown} of ${total}` + (fault !== '' ? `: ${fault}` : paused ? ', paused' : ''),
    ended: (code) => (code === 0 ? 'The game has ended.' : `The game has ended (status ${code}).`),
    notLoaded: 'The game could not be loaded',
    noStorage: 'This browser keeps no storage for the page: the scores will not be kept.',
    stopped: 'The game stopped: ',
    notWritten: "The high scores could not be written into the browser's storage.",
    copied: 'The link is copied: paste it to share the game.',
    theLink: 'The link: ',
    watch: 'Watch',
    watchOf: (name) => `Watch the game of ${name}`,
    share: 'Share',
    shareOf: (name) => `Share the game of ${name}`,
  },
  fr: {
    noWebAssembly: 'Ce navigateur ne peut pas faire tourner le jeu : il n’a pas WebAssembly.',
    scriptOutside: 'Un script est un fichier du dossier de la page.',
    notAGame: 'Ce lien n’est pas une partie : il a des caractères qu’aucun lien de partie n’a.',
    place: (shown, total, fault, paused) =>
      `Coup ${shown} sur ${total}` + (fault !== '' ? ` : ${fault}` : paused ? ', en pause' : ''),
    ended: (code) => (code === 0 ? 'La partie est terminée.' : `La partie est terminée (code ${code}).`),
    notLoaded: 'Le jeu n’a pas pu être chargé',
    noStorage: 'Ce navigateur ne garde rien pour la page : les scores ne seront pas conservés.',
    stopped: 'Le jeu s’est arrêté : ',
    notWritten: 'Les meilleurs scores n’ont pas pu être écrits dans le stockage du navigateur.',
    copied: 'Le lien est copié : collez-le pour partager la partie.',
    theLink: 'Le lien : ',
    watch: 'Revoir',
    watchOf: (name) => `Revoir la partie de ${name}`,
    share: 'Partager',
    shareOf: (name) => `Partager la partie de ${name}`,
  },
};

export function pageWords(lang) {
  return words[lang] ?? words.en;
}
