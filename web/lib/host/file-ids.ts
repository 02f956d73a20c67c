// Ids and user keys come from records (a restored backup among them), and both
// become parts of a path: anything that could leave the evidence folder is refused.
const FILE_ID_PATTERN = /^[A-Za-z0-9_-]{1,128}$/;

export function isValidFileId(id: string): boolean {
  return FILE_ID_PATTERN.test(id);
}

export function checkedFileId(id: string): string {
  if (!isValidFileId(id)) throw new Error(`Invalid evidence file id: ${JSON.stringify(id)}`);
  return id;
}

export function checkedUserKey(key: string): string {
  if (key === "" || key.includes("/") || key.includes("\\") || key.includes("..") || key.includes("\0")) {
    throw new Error(`Invalid user key for evidence files: ${JSON.stringify(key)}`);
  }
  return key;
}
