// Loopback fake of Google's OAuth endpoints for the desktop sign-in: the
// authorization endpoint sends the browser back to the redirect URI it was
// given (with the state it was given); the token and userinfo endpoints
// answer a token and a profile, the profile only for that token.
//
//   const google = await startFakeGoogleOAuth();
//   env.TEVARION_TEST_GOOGLE_URL = google.origin; ... google.requests

import { startScriptedServer } from "./scripted-server.mjs";

export async function startFakeGoogleOAuth({
  code = "4/0AeaYSH-code",
  accessToken = "ya29.a0-token",
  profile = {
    sub: "1",
    name: "Ada Lovelace",
    given_name: "Ada",
    picture: "https://lh3.example/a.png",
    email: "ada@example.com",
    email_verified: true,
  },
} = {}) {
  const server = await startScriptedServer();
  server.reply("GET", "/o/oauth2/v2/auth", (request) => {
    const back = new URL(request.query.redirect_uri);
    back.searchParams.set("state", request.query.state);
    back.searchParams.set("code", code);
    back.searchParams.set("scope", "email profile openid");
    return { status: 302, headers: { location: back.href } };
  });
  server.reply("POST", "/token", {
    json: { access_token: accessToken, expires_in: 3599, scope: "openid email profile", token_type: "Bearer", id_token: "x.y.z" },
  });
  server.reply("GET", "/oauth2/v3/userinfo", (request) =>
    request.headers.authorization === `Bearer ${accessToken}` ? { json: profile } : { status: 401, json: { error: "invalid_token" } },
  );
  return { ...server, code, accessToken, profile };
}
