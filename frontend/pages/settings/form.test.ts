import { describe, expect, it } from "vitest";
import { readSettings, settingsFormReducer, startState, type SettingsData } from "./form";

const server: SettingsData = {
  masjid_name: "Masjid Al-Ikhlas",
  masjid_address: "Jl. Merdeka 17",
  contact_phone: "0812",
  zakat_fitrah_amount: "45000",
};

describe("settings form", () => {
  it("takes the first record and later ones while nothing is edited", () => {
    let s = settingsFormReducer(startState, { type: "loaded", record: server, at: 1 });
    expect(s).toEqual({ values: server, edited: false, loaded: true, held: null });
    const changed = { ...server, masjid_name: "Masjid Baru" };
    s = settingsFormReducer(s, { type: "loaded", record: changed, at: 2 });
    expect(s.values).toEqual(changed);
  });

  it("never overwrites an unsaved edit with a later load", () => {
    let s = settingsFormReducer(startState, { type: "loaded", record: server, at: 1 });
    s = settingsFormReducer(s, { type: "edit", key: "contact_phone", value: "0899" });
    s = settingsFormReducer(s, { type: "loaded", record: { ...server, masjid_name: "Lain" }, at: 2 });
    expect(s.values).toEqual({ ...server, contact_phone: "0899" });
    expect(s.edited).toBe(true);
  });

  it("after its own save takes the reload, unless edited again meanwhile", () => {
    let s = settingsFormReducer(startState, { type: "loaded", record: server, at: 1 });
    s = settingsFormReducer(s, { type: "edit", key: "masjid_name", value: " Masjid Raya " });
    const payload = s.values;
    const reloaded = { ...payload, masjid_name: "Masjid Raya" };

    const untouched = settingsFormReducer(s, { type: "saved", payload, startedAt: 10 });
    expect(settingsFormReducer(untouched, { type: "loaded", record: reloaded, at: 11 }).values).toEqual(reloaded);

    // The reload may arrive before the save is reported: it is taken all the same.
    const early = settingsFormReducer(s, { type: "loaded", record: reloaded, at: 11 });
    expect(early.values).toEqual(payload);
    expect(settingsFormReducer(early, { type: "saved", payload, startedAt: 10 }).values).toEqual(reloaded);
    // A record that arrived before the save was sent is not.
    const stale = settingsFormReducer(s, { type: "loaded", record: server, at: 9 });
    expect(settingsFormReducer(stale, { type: "saved", payload, startedAt: 10 }).values).toEqual(payload);

    let busy = settingsFormReducer(s, { type: "edit", key: "contact_phone", value: "1" });
    busy = settingsFormReducer(busy, { type: "saved", payload, startedAt: 10 });
    busy = settingsFormReducer(busy, { type: "loaded", record: reloaded, at: 11 });
    expect(busy.values.contact_phone).toBe("1");
    expect(busy.values.masjid_name).toBe(" Masjid Raya ");
  });

  it.each([
    [null, null],
    [{}, null],
    ["teks", null],
    [[1, 2, 3, 4], null],
    [
      { masjid_name: "M", extra: 1 },
      { masjid_name: "M", masjid_address: "", contact_phone: "", zakat_fitrah_amount: "" },
    ],
  ])("reads the answer %j as %j", (answer, record) => {
    expect(readSettings(answer)).toEqual(record);
  });
});
