// Frames that show a file: the engine's PDF viewer needs scripts, and the
// sandbox keeps them on an origin of their own, away from the app's storage
// and its bridge. Downloads stay for the viewer's own save button.
export const VIEWER_SANDBOX = "allow-scripts allow-downloads";
