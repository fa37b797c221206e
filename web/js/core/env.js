// What the page is: its surface, language, brand and version, decided once from
// its address and from what the native side injected before the page loaded.

export const BRAND_EN = 'Plintock Todo';
export const BRAND_ZH = 'Tessary待办';
export const PREVIEW_VERSION = '1.0.0.1';
export const APP_CHANNEL = 'Stable';

const LANGS = new Set(['en', 'zh']);
const SURFACES = new Set(['main', 'overlay']);

// "en" or "zh": the injected language when valid, else the address parameter,
// else the browser language.
export function pickLanguage(injected, queryLang, browserLanguage) {
  if (typeof injected === 'string' && LANGS.has(injected)) return injected;
  if (typeof queryLang === 'string' && LANGS.has(queryLang)) return queryLang;
  return String(browserLanguage || '').toLowerCase().startsWith('en') ? 'en' : 'zh';
}

export function versionText(raw) {
  const v = typeof raw === 'string' ? raw.trim() : '';
  const text = v || PREVIEW_VERSION;
  return /^[vV]/.test(text) ? text : 'v' + text;
}

// inputs: { search, injectedLang, injectedVersion, browserLanguage }
export function readEnvironment(inputs = {}) {
  const query = new URLSearchParams(inputs.search || '');
  const surface = query.get('surface');
  const uiLang = pickLanguage(inputs.injectedLang, query.get('lang'), inputs.browserLanguage);
  const en = uiLang === 'en';
  const appVer = versionText(inputs.injectedVersion);
  return Object.freeze({
    SURFACE: SURFACES.has(surface) ? surface : null,
    SHELL_CARD: query.get('shell') === 'card',
    DEMO_SEED: query.get('demo') === '1',
    UI_LANG: uiLang,
    EN_UI: en,
    BRAND: en ? BRAND_EN : BRAND_ZH,
    APP_VER: appVer,
    APP_CHANNEL,
    APP_VER_LINE: appVer + ' - ' + APP_CHANNEL,
  });
}

// t(zh, en) for the language in force.
export function textPicker(en) {
  return (zh, english) => (en ? english : zh);
}
