// What the agenda page, its table and its form decide, without React.
import { formatServerTimeIntl, localInputToServerTime, serverTimeToLocalInput } from "../../ui";
import type { Agenda } from "./types";

export interface Option {
  value: string;
  label: string;
}

export const TYPE_OPTIONS: Option[] = [
  { value: "kajian", label: "Kajian" },
  { value: "rapat", label: "Rapat" },
  { value: "kegiatan_sosial", label: "Kegiatan Sosial" },
  { value: "lainnya", label: "Lainnya" },
];

export const STATUS_OPTIONS: Option[] = [
  { value: "terjadwal", label: "Terjadwal" },
  { value: "berlangsung", label: "Sedang Berlangsung" },
  { value: "selesai", label: "Selesai" },
  { value: "batal", label: "Dibatalkan" },
];

/** What a role may do on the page; the route already admits only the three reading roles. */
export function agendaRights(role: string | undefined): { write: boolean; remove: boolean } {
  return {
    write: role === "super_admin" || role === "bendahara",
    remove: role === "super_admin",
  };
}

/** The sort toggle: A-Z unless the address says z-a; a press switches to the other. */
export function sortShown(sort: string): "A-Z" | "Z-A" {
  return sort === "z-a" ? "Z-A" : "A-Z";
}
export function nextSort(sort: string): "a-z" | "z-a" {
  return sortShown(sort) === "A-Z" ? "z-a" : "a-z";
}

/** The order toggle: newest first unless the address says terlama. */
export function orderShown(order: string): "Terbaru" | "Terlama" {
  return order === "terlama" ? "Terlama" : "Terbaru";
}
export function nextOrder(order: string): "terbaru" | "terlama" {
  return orderShown(order) === "Terbaru" ? "terlama" : "terbaru";
}

/** The type badge: words spaced, no text for an empty type (the cell then shows "-"). */
export function typeText(type: string): string {
  return type.replace(/_/g, " ");
}

/** The status badge shows the stored value itself; an empty one reads "terjadwal". */
export function statusText(status: string): string {
  return status === "" ? "terjadwal" : status;
}

export type BadgeTone = "blue" | "purple" | "orange" | "slate" | "amber" | "emerald" | "red" | "none";

export function typeTone(type: string): BadgeTone {
  switch (type) {
    case "kajian":
      return "blue";
    case "rapat":
      return "purple";
    case "kegiatan_sosial":
      return "orange";
    case "lainnya":
      return "slate";
    default:
      return "none";
  }
}

export function statusTone(status: string): BadgeTone {
  switch (statusText(status)) {
    case "terjadwal":
      return "amber";
    case "berlangsung":
      return "blue";
    case "selesai":
      return "emerald";
    default:
      return "red";
  }
}

export interface AgendaForm {
  title: string;
  speaker_name: string;
  description: string;
  start_time: string;
  end_time: string;
  location: string;
  type: string;
  status: string;
}

export const EMPTY_AGENDA_FORM: AgendaForm = {
  title: "",
  speaker_name: "",
  description: "",
  start_time: "",
  end_time: "",
  location: "",
  type: "kajian",
  status: "terjadwal",
};

/** The form for an entry, or for a new one. Times show in the user's zone; absent texts as empty. */
export function formFromAgenda(entry: Agenda | null): AgendaForm {
  if (!entry) return { ...EMPTY_AGENDA_FORM };
  return {
    title: entry.title,
    speaker_name: entry.speaker_name ?? "",
    description: entry.description ?? "",
    start_time: serverTimeToLocalInput(entry.start_time),
    end_time: entry.end_time ? serverTimeToLocalInput(entry.end_time) : "",
    location: entry.location ?? "",
    type: entry.type,
    status: entry.status,
  };
}

export interface AgendaPayload {
  title: string;
  speaker_name: string;
  description: string | null;
  start_time: string;
  end_time: string | null;
  location: string | null;
  type: string;
  status: string;
}

/**
 * What is sent, in the form's key order. Times go as the server keeps them (UTC, without a zone), so
 * reading them back as UTC shows the hour that was entered. Empty optional texts are null, except the
 * speaker, which is sent as typed.
 */
export function agendaPayload(form: AgendaForm): AgendaPayload {
  return {
    title: form.title,
    speaker_name: form.speaker_name,
    description: form.description === "" ? null : form.description,
    start_time: localInputToServerTime(form.start_time) ?? form.start_time,
    end_time: localInputToServerTime(form.end_time),
    location: form.location === "" ? null : form.location,
    type: form.type,
    status: form.status,
  };
}

const DATE_LINE: Intl.DateTimeFormatOptions = { weekday: "long", day: "numeric", month: "long", year: "numeric" };
const TIME_LINE: Intl.DateTimeFormatOptions = { hour: "2-digit", minute: "2-digit", hour12: false };

/** The table's two lines of an entry's time, in the user's zone; "-" for a time that does not read. */
export function agendaTimeLines(entry: Pick<Agenda, "start_time" | "end_time">): { date: string; time: string } {
  const date = formatServerTimeIntl(entry.start_time, DATE_LINE);
  let time = formatServerTimeIntl(entry.start_time, TIME_LINE);
  if (entry.end_time) time += ` - ${formatServerTimeIntl(entry.end_time, TIME_LINE)}`;
  return { date, time };
}

export type { Agenda };
