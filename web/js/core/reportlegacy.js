// Reports saved before bodies were kept as blocks hold only a Markdown-like
// text; this rebuilds their blocks line by line. Pure.

const QUOTES = /^(?:\s*>){1,4}\s*/;
const RULE = /^([-*_])(?:\s*\1){2,}$/;
const HEADING = /^(#{1,6})(?:\s+(.*?))?(?:\s+#+)?$/;
const LIST_MARK = /^(?:[-*+•]|\d{1,3}[.)])\s+(.*)$/;
const CHECK_BOX = /^\[[ xX]\]/;
const CHECKED_LINE = /^\[[ xX]\]\s+(\S.*)$/;
const NOT_DONE = /^(?:\[(?:未完成|not done)\]|【(?:未完成|not done)】|\((?:未完成|not done)\)|（(?:未完成|not done)）)\s*/i;
// A bracketed list name, but not the text of a link ("[text](address)").
const LIST_TAG = /^(?:\[([^\]]+)\](?!\()|【([^】]+)】)\s*/;

// Characters a single "*" or "_" must touch on its outer side to count as
// emphasis: line ends, white space, punctuation (Chinese too) and symbols.
const EDGE = '[\\s\\p{P}\\p{S}]';
const ITALIC = new RegExp('(^|' + EDGE + ')([*_])(?![\\s*_])(.+?)(?<![\\s*_])\\2(?=$|' + EDGE + ')', 'gu');

// Images and links keep their text; code ticks, bold, strike-through and
// word-bounded italic marks go.
export function stripInline(text) {
  let s = text
    .replace(/!\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/\[([^\]]+)\]\([^)]*\)/g, '$1')
    .replace(/`+([^`]*)`+/g, '$1')
    .replace(/(\*\*|__)(?=\S)(.+?)(?<=\S)\1/g, '$2')
    .replace(/~~(?=\S)(.+?)(?<=\S)~~/g, '$1');
  let before;
  do {
    before = s;
    s = s.replace(ITALIC, '$1$3');
  } while (s !== before);
  return s.trim();
}

// The text of a list line after its marker: a check box, a "not done" tag
// and a bracketed list name are read off its front.
function itemText(rest) {
  let s = rest.replace(CHECK_BOX, '').trim();
  s = s.replace(NOT_DONE, '');
  const tag = LIST_TAG.exec(s);
  if (tag) s = (tag[1] || tag[2]).trim() + ' · ' + s.slice(tag[0].length);
  return s;
}

// One block for a line, or null for a line that is dropped.
function lineBlock(raw) {
  const indented = /^ {2,}/.test(raw);
  let line = raw.trim();
  if (!line) return null;
  line = line.replace(QUOTES, '').trim();
  if (!line || RULE.test(line)) return null;

  let k;
  let text;
  const heading = HEADING.exec(line);
  const listed = heading ? null : LIST_MARK.exec(line);
  const checked = heading || listed ? null : CHECKED_LINE.exec(line);
  if (heading) {
    k = heading[1].length === 1 ? 'title' : 'sec';
    text = heading[2] || '';
  } else if (listed) {
    k = 'item';
    text = itemText(listed[1]);
  } else if (checked) {
    k = 'item';
    text = itemText(line);
  } else {
    k = indented ? 'item' : 'meta';
    text = line;
  }
  const t = stripInline(text);
  return t ? { k, t } : null;
}

export function legacyBlocks(text) {
  const blocks = [];
  for (const raw of String(text === undefined || text === null ? '' : text).replace(/\r/g, '').split('\n')) {
    const block = lineBlock(raw);
    if (block) blocks.push(block);
  }
  return blocks;
}
