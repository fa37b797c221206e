// Addresses of the product's web pages for each market. Hosts are settings of
// the build, shared with the native side.

export const PRODUCT_ID = '6f1c2a9e4b7d40c58e3a91d2b6f07c4e';

const HOSTS = {
  en: { site: 'https://www.plintock.com', account: 'https://account.plintock.com' },
  zh: { site: 'https://www.morvanta.com', account: 'https://account.morvanta.com' },
};

function hosts(en) { return en ? HOSTS.en : HOSTS.zh; }

export function siteUrl(en) {
  return hosts(en).site + '/';
}

export function downloadUrl(en) {
  return hosts(en).site + '/download.html';
}

export function feedbackUrl(en, displayName) {
  let url = hosts(en).account + '/feedback.html?productId=' + encodeURIComponent(PRODUCT_ID)
    + '&productName=' + encodeURIComponent(displayName);
  if (en) url += '&lan=en';
  return url;
}
