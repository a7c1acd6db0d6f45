import { afterEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { act, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createMemoryRouter, RouterProvider, useLocation } from "react-router";
import {
  actionsColumn,
  DataTable,
  DeleteConfirm,
  EmptyState,
  nextQuery,
  PagedTable,
  Pagination,
  useDebouncedSearch,
  useDeleteConfirm,
  useListFilters,
  useUrlFilters,
} from ".";

describe("applyFilters", () => {
  it.each([
    {
      name: "a search resets the page and goes last",
      query: "page=3&type=in",
      changes: { search: "kas" },
      expected: "page=1&type=in&search=kas",
    },
    { name: "semua removes the key", query: "page=3&type=in", changes: { type: "semua" }, expected: "page=1" },
    { name: "the empty text removes the key", query: "page=3&type=in", changes: { type: "" }, expected: "page=1" },
    { name: "only the page keeps the rest", query: "page=3&type=in", changes: { page: 4 }, expected: "page=4&type=in" },
    {
      name: "a page given with a filter is still reset",
      query: "type=in",
      changes: { search: "a b", page: 3 },
      expected: "type=in&search=a+b&page=1",
    },
    { name: "0 and false are kept as text", query: "", changes: { min: 0, done: false }, expected: "min=0&done=false&page=1" },
    { name: "null and undefined remove", query: "a=1&b=2", changes: { a: null, b: undefined }, expected: "page=1" },
  ])("$name", ({ query, changes, expected }) => {
    expect(nextQuery(new URLSearchParams(query), changes).toString()).toBe(expected);
  });

  it("reads defaults and replaces the history entry when applying", async () => {
    let filters!: ReturnType<typeof useUrlFilters>;
    let where = "";
    function Probe() {
      filters = useUrlFilters();
      const loc = useLocation();
      where = loc.pathname + loc.search;
      return null;
    }
    const router = createMemoryRouter(
      [
        { path: "/kas", element: <Probe /> },
        { path: "/", element: null },
      ],
      {
        initialEntries: ["/", "/kas?type=in"],
        initialIndex: 1,
      },
    );
    render(<RouterProvider router={router} />);
    expect([filters.page, filters.getParam("page"), filters.sort, filters.order]).toEqual(["1", "", "", ""]);
    await act(async () => filters.applyFilters({ search: "zakat" }));
    expect(where).toBe("/kas?type=in&search=zakat&page=1");
    await act(async () => router.navigate(-1));
    expect(router.state.location.pathname).toBe("/");
  });
});

describe("useListFilters with exact writes", () => {
  it("sets exactly the given keys, keeps an emptied one, and seeds the search box once", async () => {
    let filters!: ReturnType<typeof useListFilters>;
    function Probe() {
      filters = useListFilters({ exact: true });
      return null;
    }
    const router = createMemoryRouter([{ path: "/list", element: <Probe /> }], { initialEntries: ["/list?search=si&page=3"] });
    render(<RouterProvider router={router} />);
    expect([filters.localSearch, filters.pageNumber]).toEqual(["si", 3]);
    await act(async () => filters.applyFilters({ order: "terlama", search: "" }));
    expect(router.state.location.search).toBe("?search=&page=3&order=terlama");
    await act(async () => router.navigate("/list?search=other&page=x", { replace: true }));
    expect([filters.localSearch, filters.search, filters.pageNumber]).toEqual(["si", "other", 1]);
  });
});

describe("useDebouncedSearch", () => {
  afterEach(() => vi.useRealTimers());

  it("commits once, 500 ms after the last of a burst, with the whole text", () => {
    vi.useFakeTimers();
    const commit = vi.fn();
    const { result } = renderHook(() => useDebouncedSearch("", commit));
    for (const text of ["z", "za", "zak", "zaka"]) {
      act(() => result.current.handleSearchChange(text));
      act(() => vi.advanceTimersByTime(100));
    }
    expect(result.current.localSearch).toBe("zaka");
    act(() => vi.advanceTimersByTime(399));
    expect(commit).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(commit).toHaveBeenCalledTimes(1);
    expect(commit).toHaveBeenCalledWith("zaka");
  });

  it("follows the outer value when it changes", () => {
    const { result, rerender } = renderHook(({ v }) => useDebouncedSearch(v, () => {}), { initialProps: { v: "a" } });
    rerender({ v: "kas" });
    expect(result.current.localSearch).toBe("kas");
  });
});

describe("Pagination", () => {
  it("renders nothing for no data on one page", () => {
    const { container } = render(<Pagination currentPage={1} lastPage={1} total={0} onPageChange={() => {}} />);
    expect(container).toBeEmptyDOMElement();
  });

  it.each([
    [1, 1, ["1"]],
    [1, 10, ["1", "2"]],
    [5, 10, ["4", "5", "6"]],
    [10, 10, ["9", "10"]],
  ])("on page %d of %d shows the window %j", (current, last, pages) => {
    render(<Pagination currentPage={current} lastPage={last} total={5} onPageChange={() => {}} />);
    const numbers = screen.getAllByRole("button").filter((b) => /^\d+$/.test(b.textContent ?? ""));
    expect(numbers.map((b) => b.textContent)).toEqual(pages);
  });

  it("shows the totals, disables the arrows at the ends and ignores the current page", () => {
    const onPage = vi.fn();
    render(<Pagination currentPage={1} lastPage={1} total={5} onPageChange={onPage} />);
    expect(screen.getByText(/data · Halaman/).textContent).toBe("5 data · Halaman 1 dari 1");
    expect(screen.getByLabelText("Sebelumnya")).toBeDisabled();
    expect(screen.getByLabelText("Berikutnya")).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "1" }));
    expect(onPage).not.toHaveBeenCalled();
  });
});

describe("DataTable", () => {
  const columns = [{ key: "name", header: "Nama", render: (r: { id: number; name: string }) => r.name }];
  const rows = [{ id: 1, name: "Ahmad" }];

  it.each([
    { name: "refreshing keeps the rows with the bar", props: { isFetching: true, data: rows }, rows: true, placeholders: 0, bar: true },
    { name: "fetching without rows shows placeholders", props: { isFetching: true, data: [] }, rows: false, placeholders: 5, bar: false },
    { name: "loading shows placeholders over rows", props: { loading: true, data: rows }, rows: false, placeholders: 5, bar: false },
    { name: "plain rows", props: { data: rows }, rows: true, placeholders: 0, bar: false },
  ])("$name", ({ props, rows: shown, placeholders, bar }) => {
    render(<DataTable columns={columns} keyExtractor={(r) => r.id} {...props} />);
    expect(screen.queryByText("Ahmad") !== null).toBe(shown);
    expect(screen.queryAllByTestId("placeholder-row")).toHaveLength(placeholders);
    expect(screen.queryByRole("progressbar") !== null).toBe(bar);
  });

  it("a fixed table is never narrower than its fitted columns and its shared ones at their least width", () => {
    type Row = { id: number; name: string };
    const fixed = [
      { key: "date", header: "Waktu", fit: 5.5, render: () => "1 Des" },
      { key: "name", header: "Nama", least: 10, render: (r: Row) => r.name },
      { key: "notes", header: "Catatan", least: 8, render: () => "-" },
      actionsColumn<Row>(() => null),
    ];
    const { container } = render(<DataTable tableFixed columns={fixed} data={rows} keyExtractor={(r) => r.id} />);
    // The two shared columns split the rest alike, so each needs the larger least width; the row's
    // buttons take no room of their own.
    expect(container.querySelector("table")?.style.minWidth).toBe("calc(25.625rem + 3 * var(--cell-x))");
    expect([...container.querySelectorAll("col")].map((c) => c.style.width)).toEqual(["calc(5.625rem + var(--cell-x))", "", "", "0px"]);
  });

  it("shows the default empty text, or the given empty state", () => {
    const { rerender } = render(<DataTable columns={columns} keyExtractor={(r) => r.id} />);
    expect(screen.getByText("Tidak ada data ditemukan")).toBeInTheDocument();
    rerender(<DataTable columns={columns} keyExtractor={(r) => r.id} emptyState={<EmptyState message="Kosong" actionLabel="Tambah" />} />);
    expect(screen.getByText("Kosong")).toBeInTheDocument();
    // An action label without its handler gives no button.
    expect(screen.queryByRole("button")).toBeNull();
  });
});

describe("PagedTable", () => {
  const columns = [
    { key: "name", header: "Nama", render: (r: { id: string; name: string }) => r.name },
    actionsColumn((r: { id: string; name: string }) => <button type="button">Hapus {r.name}</button>),
  ];

  it.each([
    { name: "a first load with the panel", props: { loading: true, loadingPanel: true }, panel: true, placeholders: 0 },
    { name: "a first load without the panel", props: { loading: true }, panel: false, placeholders: 5 },
    {
      name: "a refresh with the panel keeps the placeholder rows",
      props: { isFetching: true, loadingPanel: true },
      panel: false,
      placeholders: 5,
    },
  ])("$name", ({ props, panel, placeholders }) => {
    render(<PagedTable columns={columns} keyExtractor={(r) => r.id} onPageChange={() => {}} {...props} />);
    expect(screen.queryByText("Memuat Data...") !== null).toBe(panel);
    expect(screen.queryAllByTestId("placeholder-row")).toHaveLength(placeholders);
  });

  it("pages from the reply's meta, shows no pager for nothing unless asked, and keeps the row's buttons in view", () => {
    const onPage = vi.fn();
    const { rerender } = render(<PagedTable columns={columns} data={[]} keyExtractor={(r) => r.id} onPageChange={onPage} />);
    expect(screen.queryByTestId("pager-text")).toBeNull();
    rerender(<PagedTable alwaysShown columns={columns} data={[]} keyExtractor={(r) => r.id} onPageChange={onPage} />);
    expect(screen.getByTestId("pager-text").textContent).toBe("0 data · Halaman 1 dari 1");

    rerender(
      <PagedTable
        columns={columns}
        data={[{ id: "m1", name: "Ahmad" }]}
        meta={{ current_page: 2, last_page: 3, total: 21 }}
        keyExtractor={(r) => r.id}
        onPageChange={onPage}
      />,
    );
    fireEvent.click(screen.getByLabelText("Berikutnya"));
    expect(onPage).toHaveBeenCalledWith(3);
    // The row's buttons stand over the row's end, named "Aksi" for assistive technology, hidden at rest
    // (see-through and let the pointer through) and shown by the row's hover or focus.
    const header = screen.getByRole("columnheader", { name: "Aksi" });
    expect(header).toHaveClass("sticky", "w-0", "p-0");
    expect(header.firstElementChild).toHaveClass("sr-only");
    const cell = screen.getByRole("button", { name: "Hapus Ahmad" }).closest("td");
    expect(cell).toHaveClass("sticky", "w-0", "p-0");
    expect(cell?.firstElementChild).toHaveClass(
      "absolute",
      "opacity-0",
      "pointer-events-none",
      "group-hover:opacity-100",
      "group-focus-within:opacity-100",
    );
  });
});

describe("a page past the last one", () => {
  type Row = { id: string; name: string };
  type Meta = { current_page: number; last_page: number; total: number };
  const columns = [{ key: "name", header: "Nama", render: (r: Row) => r.name }];

  // The list as its query gives it, the answer still coming until "jawab"; the page number is the address's.
  function List({ meta }: { meta: Meta }) {
    const [fetching, setFetching] = useState(true);
    const { applyFilters } = useUrlFilters();
    const location = useLocation();
    return (
      <>
        <PagedTable
          columns={columns}
          data={[]}
          meta={meta}
          isFetching={fetching}
          keyExtractor={(r) => r.id}
          onPageChange={(page) => applyFilters({ page })}
        />
        <button type="button" onClick={() => setFetching(false)}>
          jawab
        </button>
        <output>{location.search}</output>
      </>
    );
  }

  it.each([
    {
      name: "the last page emptied moves to the new last page",
      meta: { current_page: 10, last_page: 9, total: 90 },
      search: "?type=in&page=9",
    },
    { name: "a list emptied whole moves to page 1", meta: { current_page: 10, last_page: 1, total: 0 }, search: "?type=in&page=1" },
    { name: "a page within the list stays", meta: { current_page: 10, last_page: 12, total: 120 }, search: "?type=in&page=10" },
  ])("$name, in the address too, once the answer is in", async ({ meta, search }) => {
    const router = createMemoryRouter([{ path: "/list", element: <List meta={meta} /> }], { initialEntries: ["/list?type=in&page=10"] });
    render(<RouterProvider router={router} />);
    // While the answer is still coming, the page is left as it is.
    expect(screen.getByRole("status").textContent).toBe("?type=in&page=10");
    await userEvent.click(screen.getByRole("button", { name: "jawab" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe(search));
    if (search !== "?type=in&page=10") expect(router.state.historyAction).toBe("REPLACE");
  });
});

describe("a confirmed action", () => {
  function Rows() {
    const [rows, setRows] = useState(["a", "b", "c"]);
    const removal = useDeleteConfirm(async (id) => setRows((r) => r.filter((x) => x !== id)));
    return (
      <>
        {rows.map((r) => (
          <button key={r} type="button" onClick={() => removal.ask(r)}>
            Hapus {r}
          </button>
        ))}
        <DeleteConfirm state={removal} title="Hapus?" body="Yakin?" />
      </>
    );
  }

  it("gives the focus to the next control when its own control is gone, and back to it on Batal", async () => {
    const user = userEvent.setup();
    render(<Rows />);
    await user.click(screen.getByRole("button", { name: "Hapus b" }));
    await user.click(await screen.findByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(screen.getByRole("button", { name: "Hapus b" })).toHaveFocus());

    await user.click(screen.getByRole("button", { name: "Hapus b" }));
    await user.click(await screen.findByRole("button", { name: "Konfirmasi" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Hapus b" })).toBeNull());
    await waitFor(() => expect(screen.getByRole("button", { name: "Hapus c" })).toHaveFocus());
  });
});
