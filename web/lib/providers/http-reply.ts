// A 2xx reply whose body is not JSON fails with one clear text naming the vendor.
export async function readJsonReply(response: Response, vendor: string): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new Error(`${vendor} reply is not valid JSON: ${(error as Error).message}`);
  }
}
