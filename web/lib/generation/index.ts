export * from "./types";
export * from "./ids";
export * from "./normalize";
export * from "./merge";
export * from "./workflow";
