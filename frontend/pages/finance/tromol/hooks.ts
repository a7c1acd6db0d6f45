// The charity boxes live only on the server: read and counted through the REST pass-through.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiClient } from "../../../shell/apiClient";
import { readTromolBoxes, tromolInputPath, type TromolBox } from "./boxes";

export const TROMOL_KEY = "tromol_boxes";

export const tromolApi = {
  getAll: async (): Promise<TromolBox[]> => readTromolBoxes((await apiClient.get("/tromol")).data),
  input: (id: string, amount: number) => apiClient.post(tromolInputPath(id), { amount }),
};

export function useTromolBoxes() {
  return useQuery({ queryKey: [TROMOL_KEY], queryFn: tromolApi.getAll });
}

/** A counted amount becomes a cash-book entry, so the cash book, the dashboard and the report
 * are refreshed with it. */
export function useTromolInput() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, amount }: { id: string; amount: number }) => tromolApi.input(id, amount),
    onSuccess: () => {
      for (const key of ["kas", "dashboard", "laporan"]) {
        void queryClient.invalidateQueries({ queryKey: [key] });
      }
    },
  });
}
