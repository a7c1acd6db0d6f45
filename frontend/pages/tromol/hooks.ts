// The charity boxes live only on the server: read and counted through the REST pass-through.
import { apiClient } from "../../lib/apiClient";
import { defineWrites, useResourceQuery, useWrites, type QueryDecl } from "../../ui";
import { readTromolBoxes, tromolInputPath, type TromolBox } from "./boxes";

export const TROMOL_KEY = "tromol_boxes";

export const tromolApi = {
  getAll: async (): Promise<TromolBox[]> => readTromolBoxes((await apiClient.get("/tromol")).data),
  input: (id: string, amount: number) => apiClient.post(tromolInputPath(id), { amount }),
};

export const tromolBoxes = {
  list: { key: () => [TROMOL_KEY], fetch: tromolApi.getAll } satisfies QueryDecl<[], TromolBox[]>,
  writes: defineWrites()({
    // A counted amount is a cash-book entry: the cash book, the dashboard and the report follow it.
    // The page shows its own outcome, so the write has no notices.
    input: {
      send: ({ id, amount }: { id: string; amount: number }) => tromolApi.input(id, amount),
      refresh: [["kas"], ["dashboard"], ["laporan"]],
      awaitRefresh: false,
    },
  }),
};

export const useTromolBoxes = () => useResourceQuery(tromolBoxes.list);
export const useTromolWrites = () => useWrites(tromolBoxes.writes);
