#pragma once

namespace vireloom {

// The detail with which the backend refuses an access token (HTTP 401); the app renews its token
// when a request fails with it.
inline constexpr const char* kCredentialsError = "Could not validate credentials";

}  // namespace vireloom
