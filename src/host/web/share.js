// Sharing: a game kept in the drive's games folder as a link that carries
// its moves alone, made by the program's own encoder.
const $ = (id) => document.getElementById(id);

// The page's address with the game's code, or null for a record the
// program cannot read.
export function linkOf(text) {
  const code = window.Module.ccall('quinta_link_of', 'string', ['string'], [text]);
  return code === '' ? null : location.origin + location.pathname + '#g=' + code;
}

// The records of the drive's games folder, newest first, with the name and
// score their comments give (for people; a replay counts its own).
export function keptGames(drive) {
  const FS = window.Module.FS;
  const folder = drive + '/games';
  let names = [];
  try {
    names = FS.readdir(folder).filter((n) => /^[0-9-]+\.game$/.test(n));
  } catch {
    return [];
  }
  return names
    .sort()
    .reverse()
    .map((file) => {
      const text = FS.readFile(folder + '/' + file, { encoding: 'utf8' });
      const name = /^# name (.*)$/m.exec(text)?.[1] ?? '';
      const score = Number(/^# score (\d+)$/m.exec(text)?.[1] ?? -1);
      return { file, text, name, score };
    });
}

// The Web Share sheet where there is one, else the clipboard, with a word
// that it was copied.
export async function share(url, say, words) {
  if (navigator.share) {
    try {
      await navigator.share({ title: 'QUINTA', url });
      return;
    } catch (error) {
      if (error.name === 'AbortError') return;
    }
  }
  try {
    await navigator.clipboard.writeText(url);
    say(words.copied);
  } catch {
    say(words.theLink + url);
  }
}

// The bar's Share button: the last game kept, once there is one.
export function shareButton(page) {
  const button = $('share');
  button.addEventListener('click', () => {
    const [last] = keptGames(page.drive);
    const url = last ? linkOf(last.text) : null;
    if (url !== null) {
      page.lastLink = url;
      share(url, page.say, page.words);
    }
  });
  return () => {
    button.hidden = keptGames(page.drive).length === 0;
  };
}
