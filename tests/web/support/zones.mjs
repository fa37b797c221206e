// Day rules run in zones with and without daylight saving: fn runs once in
// each, with the machine's zone set to it, and the zone is put back after.

export const ZONES = ['Asia/Shanghai', 'Europe/Berlin', 'America/New_York'];

export function inZones(fn) {
  const before = process.env.TZ;
  try {
    for (const zone of ZONES) {
      process.env.TZ = zone;
      fn(zone);
    }
  } finally {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  }
}

// A local time stamp from Date's parts.
export const local = (...parts) => new Date(...parts).getTime();
