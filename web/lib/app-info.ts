// Must match manifest/identity.json, which the host build reads.
export const APP_NAME = "Tevarion";
export const APP_VERSION = "1.5.0";
