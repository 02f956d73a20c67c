export * from "./constants";
export * from "./test-case-filters";
export * from "./insights";
