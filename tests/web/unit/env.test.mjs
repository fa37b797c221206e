import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readEnvironment, pickLanguage, versionText } from '../../../web/js/core/env.js';

test('surface, shell and demo come from the address', () => {
  const cases = [
    ['', { SURFACE: null, SHELL_CARD: false, DEMO_SEED: false }],
    ['?surface=main&shell=card&demo=1', { SURFACE: 'main', SHELL_CARD: true, DEMO_SEED: true }],
    ['?surface=overlay&demo=1', { SURFACE: 'overlay', SHELL_CARD: false, DEMO_SEED: true }],
    ['?surface=Main&shell=Card&demo=2', { SURFACE: null, SHELL_CARD: false, DEMO_SEED: false }],
    ['?surface=desk&demo=true', { SURFACE: null, SHELL_CARD: false, DEMO_SEED: false }],
  ];
  for (const [search, want] of cases) {
    const env = readEnvironment({ search, browserLanguage: 'zh-CN' });
    assert.deepEqual({ SURFACE: env.SURFACE, SHELL_CARD: env.SHELL_CARD, DEMO_SEED: env.DEMO_SEED }, want, search);
  }
});

test('language: injected value, then the address, then the browser', () => {
  const cases = [
    ['en', 'zh', 'zh-CN', 'en', 'injected wins over a Chinese browser'],
    ['fr', 'en', 'zh-CN', 'en', 'an injected "fr" falls back to the address'],
    ['fr', 'de', 'zh-CN', 'zh', 'then to the browser language'],
    [undefined, undefined, 'EN-us', 'en', 'browser language in any case'],
    [undefined, undefined, 'de-DE', 'zh', 'any other browser language is Chinese'],
    [undefined, 'EN', 'en-GB', 'en', 'the address value must be exact'],
    ['EN', undefined, 'zh', 'zh', 'the injected value must be exact'],
    [undefined, undefined, undefined, 'zh', 'nothing known'],
  ];
  for (const [injected, query, browser, want, why] of cases) {
    assert.equal(pickLanguage(injected, query, browser), want, why);
  }
  const en = readEnvironment({ search: '?lang=en', browserLanguage: 'zh' });
  assert.equal(en.EN_UI, true);
  assert.equal(en.BRAND, 'Plintock Todo');
  assert.equal(readEnvironment({ browserLanguage: 'zh' }).BRAND, 'Tessary待办');
});

test('version line: injected version, trimmed and prefixed; preview placeholder otherwise', () => {
  assert.equal(versionText(undefined), 'v1.0.0.1');
  assert.equal(versionText('  '), 'v1.0.0.1');
  assert.equal(versionText(' 1.0.2.1 '), 'v1.0.2.1');
  assert.equal(versionText('V2.0'), 'V2.0');
  assert.equal(versionText('v3'), 'v3');
  assert.equal(readEnvironment({ injectedVersion: '1.0.2.1' }).APP_VER_LINE, 'v1.0.2.1 - Stable');
});
