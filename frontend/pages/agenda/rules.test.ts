import { afterEach, describe, expect, it, vi } from "vitest";
import { agendaPayload, agendaTimeLines, formFromAgenda, nextOrder, nextSort, statusTone, type AgendaForm } from "./rules";
import type { Agenda } from "./types";

// Node reads the zone afresh whenever TZ changes, so each case runs in the zone it names.
const inZone = (zone: string) => vi.stubEnv("TZ", zone);
afterEach(() => vi.unstubAllEnvs());

const JAKARTA = "Asia/Jakarta"; // UTC+7 all year
const BOGOTA = "America/Bogota"; // UTC-5 all year

const entry = (start_time: string, end_time: string | null = null): Agenda => ({
  id: "a1",
  title: "Kajian Subuh",
  description: null,
  start_time,
  end_time,
  location: null,
  type: "kajian",
  speaker_name: null,
  status: "terjadwal",
  created_at: "2026-01-01 00:00:00",
});

describe("agenda times", () => {
  it.each([
    { zone: JAKARTA, stored: "2026-03-01 03:00:00", shown: "2026-03-01T10:00" },
    { zone: JAKARTA, stored: "2026-03-01T03:00:00Z", shown: "2026-03-01T10:00" },
    { zone: JAKARTA, stored: "2026-03-01T10:00:00+07:00", shown: "2026-03-01T10:00" },
    { zone: BOGOTA, stored: "2026-03-01 15:00:00", shown: "2026-03-01T10:00" },
    { zone: BOGOTA, stored: "2026-03-01T15:00:00.000Z", shown: "2026-03-01T10:00" },
    { zone: JAKARTA, stored: "besok pagi", shown: "" },
  ])("a stored $stored opens at $zone as $shown", ({ zone, stored, shown }) => {
    inZone(zone);
    expect(formFromAgenda(entry(stored)).start_time).toBe(shown);
  });

  it.each([JAKARTA, BOGOTA])("an entry edited and saved again at %s keeps its hour, however often", (zone) => {
    inZone(zone);
    let stored = agendaPayload({ ...formFromAgenda(null), title: "Rapat", start_time: "2026-03-01T10:00", end_time: "2026-03-01T12:30" });
    const first = stored.start_time;
    for (let i = 0; i < 3; i++) {
      const form = formFromAgenda(entry(stored.start_time, stored.end_time));
      expect(form.start_time).toBe("2026-03-01T10:00");
      expect(form.end_time).toBe("2026-03-01T12:30");
      stored = agendaPayload(form);
    }
    expect(stored.start_time).toBe(first);
  });

  it("sends the time the server keeps: UTC without a zone", () => {
    inZone(JAKARTA);
    const sent = agendaPayload({ ...formFromAgenda(null), title: "Rapat", start_time: "2026-03-01T10:00" });
    expect(sent.start_time).toBe("2026-03-01 03:00:00");
    expect(sent.end_time).toBeNull();
  });

  it("shows the table's lines in the user's zone, and '-' for a time that does not read", () => {
    inZone(JAKARTA);
    expect(agendaTimeLines(entry("2026-03-01 03:00:00", "2026-03-01 05:30:00"))).toEqual({
      date: "Minggu, 1 Maret 2026",
      time: "10.00 - 12.30",
    });
    expect(agendaTimeLines(entry("2026-02-30 03:00:00"))).toEqual({ date: "-", time: "-" });
  });
});

describe("the form's payload", () => {
  it("keeps the form's key order, sends empty optional texts as null and the speaker as typed", () => {
    const form: AgendaForm = {
      title: "Kajian",
      speaker_name: "",
      description: "",
      start_time: "",
      end_time: "",
      location: "",
      type: "rapat",
      status: "selesai",
    };
    const sent = agendaPayload(form);
    expect(Object.keys(sent)).toEqual(["title", "speaker_name", "description", "start_time", "end_time", "location", "type", "status"]);
    expect(sent).toEqual({ ...form, description: null, end_time: null, location: null });
  });

  it("opens an entry's absent texts as empty and a new entry with its defaults", () => {
    expect(formFromAgenda(null)).toMatchObject({ type: "kajian", status: "terjadwal", title: "" });
    expect(formFromAgenda({ ...entry("2026-03-01 03:00:00"), type: "lainnya" })).toMatchObject({
      speaker_name: "",
      description: "",
      location: "",
      end_time: "",
      type: "lainnya",
    });
  });
});

describe("toggles and badges", () => {
  it("switches the sort and the order from what the address holds", () => {
    expect([nextSort(""), nextSort("a-z"), nextSort("z-a")]).toEqual(["z-a", "z-a", "a-z"]);
    expect([nextOrder(""), nextOrder("terbaru"), nextOrder("terlama")]).toEqual(["terlama", "terlama", "terbaru"]);
  });

  it("colours a cancelled or unknown status red and an empty one as scheduled", () => {
    expect([statusTone("batal"), statusTone("ditunda"), statusTone("")]).toEqual(["red", "red", "amber"]);
  });
});
