#pragma once

// Fixed values of the build for the device id and the protected account
// values. Changing any of them makes values written before read as empty
// (signed out) and, for the first two, changes the device id.
namespace authcore::settings {

// Names this program to the account service (also sent as "pid").
inline constexpr char kProductId[] = "efad9ff6070342f89fdf7d26ebdd5c34";
// Opens the hashed text the device id is derived from.
inline constexpr char kDeviceIdNamespace[] = "tessary-todo-device-id-|";
// Open the protection entropy of every stored account value.
inline constexpr char kEntropyPrefix[] = "tessary-todo-vault-";
inline constexpr char kVersionMarker[] = "sv01";

// The protected entries: settings key and label of each.
inline constexpr char kSessionKey[] = "7f3a/9c";
inline constexpr char kSessionLabel[] = "session";
inline constexpr char kDeviceIdKey[] = "7f3a/5c";
inline constexpr char kDeviceIdLabel[] = "device";

// Where the per-user master key is kept: the Secret Service entry, else this
// file in the data folder.
inline constexpr char kMasterKeyName[] = "account master key";
inline constexpr char kMasterKeyFile[] = "account.key";

static_assert(sizeof(kProductId) - 1 == 32);
static_assert(sizeof(kDeviceIdNamespace) - 1 == 24 && kDeviceIdNamespace[23] == '|');
static_assert(sizeof(kEntropyPrefix) - 1 == 19);
static_assert(sizeof(kVersionMarker) - 1 == 4);
static_assert(sizeof(kSessionLabel) - 1 == 7 && sizeof(kDeviceIdLabel) - 1 == 6);

} // namespace authcore::settings
