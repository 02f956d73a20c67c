import type { NextConfig } from "next";
import { APP_VERSION } from "./lib/app-info";

// The host serves these files from its own asset table, so the build must be
// a plain static export with nothing left for a server to do.
const nextConfig: NextConfig = {
  output: "export",
  images: { unoptimized: true },
  trailingSlash: false,
  // A random id would make every build differ; the same sources should
  // produce the same asset table.
  generateBuildId: async () => `tevarion-${APP_VERSION}`,
};

export default nextConfig;
