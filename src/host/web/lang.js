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
