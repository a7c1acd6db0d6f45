import { QueryClient } from "@tanstack/react-query";

// One cache for the life of the page. Lists come back from it within five minutes without a host
// call, and focusing the window never refetches.
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        refetchOnWindowFocus: false,
        retry: 1,
        gcTime: 24 * 60 * 60 * 1000,
        staleTime: 5 * 60 * 1000,
      },
    },
  });
}

export const queryClient = createQueryClient();
