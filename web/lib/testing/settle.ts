import { act } from "@testing-library/react";

// Lets the stores' host calls and the effects they start run to rest: twenty
// turns of the task queue, each inside act.
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}
