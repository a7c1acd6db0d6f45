import { ArrowUpDown, Calendar, MapPin, Plus, SlidersHorizontal } from "lucide-react";
import clsx from "clsx";
import { useAuth } from "../../lib/auth/AuthContext";
import {
  BarButton,
  BarDivider,
  EmptyRow,
  FilterBar,
  RecordListPage,
  CellText,
  editDeleteColumn,
  useListFilters,
  useRecordListPage,
  type DataTableColumn,
} from "../../ui";
import { AgendaFormDrawer } from "./AgendaFormDrawer";
import { useAgendaList, useAgendaMutations } from "./hooks";
import {
  agendaRights,
  agendaTimeLines,
  nextOrder,
  nextSort,
  orderShown,
  sortShown,
  statusText,
  statusTone,
  typeText,
  typeTone,
  type BadgeTone,
} from "./rules";
import type { Agenda } from "./types";

const TONES: Record<BadgeTone, string> = {
  blue: "border-blue-200 bg-blue-50 text-blue-700 dark:border-blue-500/30 dark:bg-blue-500/10 dark:text-blue-400",
  purple: "border-purple-200 bg-purple-50 text-purple-700 dark:border-purple-500/30 dark:bg-purple-500/10 dark:text-purple-400",
  orange: "border-orange-200 bg-orange-50 text-orange-700 dark:border-orange-500/30 dark:bg-orange-500/10 dark:text-orange-400",
  slate: "border-slate-200 bg-slate-50 text-slate-700 dark:border-slate-600 dark:bg-slate-800 dark:text-slate-300",
  amber: "border-amber-200 bg-amber-50 text-amber-700 dark:border-amber-500/30 dark:bg-amber-500/10 dark:text-amber-400",
  emerald: "border-emerald-200 bg-emerald-50 text-emerald-700 dark:border-emerald-500/30 dark:bg-emerald-500/10 dark:text-emerald-400",
  red: "border-red-200 bg-red-50 text-red-700 dark:border-red-500/30 dark:bg-red-500/10 dark:text-red-400",
  none: "border-slate-200 text-slate-600 dark:border-slate-700 dark:text-slate-300",
};

function Badge({ tone, children }: { tone: BadgeTone; children: string }) {
  return (
    <span
      title={children}
      className={clsx(
        "inline-block max-w-full truncate rounded-full border px-2.5 py-1 align-middle text-[10px] font-bold uppercase",
        TONES[tone],
      )}
    >
      <span>{children}</span>
    </span>
  );
}

const unset = <CellText className="text-slate-400 italic" text="Belum diisi" />;

export function AgendaPage() {
  const { user } = useAuth();
  const rights = agendaRights(user?.role);
  const { searchParams, applyFilters, sort, order, localSearch, handleSearchChange } = useListFilters();
  const list = useAgendaList(searchParams.toString());
  const { remove } = useAgendaMutations();
  const records = useRecordListPage<Agenda>((id) => remove.mutateAsync(id));
  const { drawer, deletion } = records;

  const columns: DataTableColumn<Agenda>[] = [
    {
      key: "waktu",
      header: "Waktu",
      // The long date ("Rabu, 30 September 2026") breaks between its words onto a second line.
      fit: 9,
      render: (a) => {
        const { date, time } = agendaTimeLines(a);
        return (
          <div className="flex items-start gap-2">
            <Calendar className="mt-0.5 h-4 w-4 shrink-0 text-emerald-600" />
            <div className="min-w-0">
              <p className="whitespace-normal text-sm font-semibold text-slate-800 dark:text-slate-100">{date}</p>
              <p className="text-[10px] font-bold text-slate-500 uppercase">{time}</p>
            </div>
          </div>
        );
      },
    },
    {
      key: "agenda",
      header: "Agenda",
      least: 10,
      render: (a) => (
        <div>
          <CellText lines={2} className="font-bold text-slate-900 dark:text-slate-100" text={a.title} />
          {a.description ? (
            <CellText className="text-xs text-slate-500" text={a.description} />
          ) : (
            <CellText className="text-xs text-slate-400 italic" text="Tidak ada deskripsi" />
          )}
        </div>
      ),
    },
    {
      key: "pemateri",
      header: "Pemateri",
      least: 10,
      render: (a) => (a.speaker_name ? <CellText lines={2} className="text-sm uppercase" text={a.speaker_name} /> : unset),
    },
    {
      key: "kategori",
      header: "Kategori",
      fit: 7,
      render: (a) => (a.type ? <Badge tone={typeTone(a.type)}>{typeText(a.type)}</Badge> : "-"),
    },
    {
      key: "lokasi",
      header: "Lokasi",
      // A place is free text, cut with an ellipsis (whole on hover): the room goes to the title and
      // the speaker, whose names show whole.
      fit: 7,
      render: (a) =>
        a.location ? (
          <span className="flex items-center gap-1 text-sm uppercase" title={a.location}>
            <MapPin className="h-3.5 w-3.5 shrink-0 text-slate-400" />
            <CellText text={a.location} />
          </span>
        ) : (
          unset
        ),
    },
    {
      key: "status",
      header: "Status",
      fit: 6.25,
      render: (a) => <Badge tone={statusTone(a.status)}>{statusText(a.status)}</Badge>,
    },
  ];
  if (rights.write) {
    columns.push(editDeleteColumn(["Edit Agenda", "Hapus Agenda"], drawer.openEdit, rights.remove ? deletion.ask : undefined));
  }

  return (
    <RecordListPage
      state={records}
      title="Agenda Masjid"
      description="Kelola jadwal kajian, rapat, dan kegiatan komunitas di masjid."
      filterBar={
        <FilterBar searchPlaceholder="Cari agenda kegiatan..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <BarButton icon={ArrowUpDown} onClick={() => applyFilters({ sort: nextSort(sort) })}>
            {sortShown(sort)}
          </BarButton>
          <BarButton icon={SlidersHorizontal} onClick={() => applyFilters({ order: nextOrder(order) })}>
            {orderShown(order)}
          </BarButton>
          {rights.write ? (
            <>
              <BarDivider />
              <BarButton icon={Plus} primary onClick={drawer.openNew}>
                Buat Agenda
              </BarButton>
            </>
          ) : null}
        </FilterBar>
      }
      readOnly={!rights.write}
      form={(d) => <AgendaFormDrawer isOpen={d.isOpen} onClose={d.onClose} editingAgenda={d.record} />}
      confirm={{
        title: "Hapus Agenda?",
        body: "Apakah Anda yakin ingin menghapus agenda ini? Data yang dihapus tidak dapat dikembalikan.",
      }}
      loadingPanel
      tableClassName="min-h-[400px] flex-1"
      columns={columns}
      data={list.data?.items}
      meta={list.data?.meta}
      keyExtractor={(a) => a.id}
      loading={list.isLoading}
      isFetching={list.isFetching}
      emptyState={
        <EmptyRow
          icon={Calendar}
          title="Belum ada agenda"
          text="Jadwal kajian dan kegiatan masih kosong. Tambahkan agenda baru untuk mulai menginformasikan kegiatan ke jamaah."
        />
      }
      onPageChange={(page) => applyFilters({ page })}
    />
  );
}
