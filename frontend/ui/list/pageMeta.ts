/** Where a paged list stands, as the list commands answer it. */
export interface PageMeta {
  current_page: number;
  last_page: number;
  total: number;
}

/** The meta of a list not loaded yet: page 1 of 1, nothing in it. */
export const EMPTY_META: PageMeta = { current_page: 1, last_page: 1, total: 0 };
