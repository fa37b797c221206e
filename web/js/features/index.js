// Every feature of the main page, in the order they install into the frame.

import * as welcome from './welcome/index.js';
import * as review from './review/index.js';
import * as lists from './lists/index.js';
import * as reports from './reports/index.js';
import * as more from './more/index.js';
import * as settings from './settings/index.js';
import * as account from './account/index.js';
import * as update from './update/index.js';

export const FEATURES = Object.freeze([welcome, review, lists, reports, more, settings, account, update]);
