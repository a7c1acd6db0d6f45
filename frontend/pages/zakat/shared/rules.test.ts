import { afterEach, describe, expect, it, vi } from "vitest";
import "../../../ui/dates/locale";
import {
  dateOrderShows,
  distributionPayload,
  entryDate,
  localToday,
  muzakkiPayload,
  NEW_DISTRIBUTION,
  NEW_MUZAKKI,
  NEW_RECEIPT,
  nextDateOrder,
  nextOrder,
  nextSort,
  orderShows,
  phoneCleared,
  phoneEdit,
  phoneRule,
  PHONE_PREFILL,
  receiptPayload,
  recipientLabel,
  rtRwLine,
  sortShows,
  threeDigits,
} from "./rules";

describe("the phone rule", () => {
  it.each([
    { typed: "8", kept: "08" },
    { typed: "", kept: "08" },
    { typed: "0812-3456 789", kept: "08123456789" },
    { typed: "12345", kept: "0812345" },
    // An international number is the same number: its "62" stands for the leading 0.
    { typed: "6281234567890", kept: "081234567890" },
    { typed: "+62 812-3456-7890", kept: "081234567890" },
    { typed: "62812345678901234", kept: "0812345678901" },
    { typed: "08123456789012345", kept: "0812345678901" },
    // The start of a number is kept until it tells which form it has.
    { typed: "0", kept: "0" },
    { typed: "62", kept: "62" },
    { typed: "+6", kept: "+6" },
    { typed: "628", kept: "08" },
  ])("$typed becomes $kept", ({ typed, kept }) => {
    expect(phoneRule(typed)).toBe(kept);
  });

  /** Types the keys one by one into the prefilled field, as the drawer handles them. */
  function typeInto(start: string, keys: string, untouched = start === PHONE_PREFILL): string {
    let value = start;
    for (const key of keys) {
      const raw = value + key;
      value = phoneEdit(raw, untouched);
      untouched = phoneCleared(raw);
    }
    return value;
  }

  it.each([
    { keys: "081322114455", shown: "081322114455" },
    { keys: "857123456", shown: "0857123456" },
    { keys: "6281322114455", shown: "081322114455" },
    { keys: "+6281322114455", shown: "081322114455" },
    { keys: "1298765432", shown: "081298765432" },
    { keys: "881234567", shown: "0881234567" },
  ])("typing $keys into the prefilled field gives $shown", ({ keys, shown }) => {
    expect(typeInto(PHONE_PREFILL, keys)).toBe(shown);
  });

  it.each(["081322114455", "6281322114455", "+62 813-2211-4455", "81322114455"])(
    "pasting %s after the prefill gives that one number",
    (pasted) => {
      expect(phoneEdit(PHONE_PREFILL + pasted, true)).toBe("081322114455");
    },
  );

  it("a field edited by hand takes the keys as they come: an own 08 and then 0 is 080", () => {
    expect(typeInto("08", "0", false)).toBe("080");
    expect(phoneEdit("0812", true)).toBe("0812");
  });

  it("keeps three digits at most for dependants, RT and RW", () => {
    expect(threeDigits("12a34")).toBe("123");
    expect(threeDigits("x")).toBe("");
  });
});

describe("payloads", () => {
  it("sends a payer's dependants as a number, the flag as a boolean and the texts as typed", () => {
    const sent = muzakkiPayload({ ...NEW_MUZAKKI, name: "Ahmad", phone: "081234567890", is_active: false });
    expect(sent).toEqual({
      name: "Ahmad",
      jenis_kelamin: "L",
      jumlah_tanggungan: 0,
      phone: "081234567890",
      alamat: "",
      rt: "",
      rw: "",
      is_active: false,
    });
    expect(Object.keys(sent)).toEqual(["name", "jenis_kelamin", "jumlah_tanggungan", "phone", "alamat", "rt", "rw", "is_active"]);
    expect(muzakkiPayload({ ...NEW_MUZAKKI, jumlah_tanggungan: "007" }).jumlah_tanggungan).toBe(7);
    expect(muzakkiPayload({ ...NEW_MUZAKKI, jumlah_tanggungan: 4 }).jumlah_tanggungan).toBe(4);
  });

  it.each([
    {
      name: "fitrah sends persons and price as numbers and never the wealth",
      form: { ...NEW_RECEIPT, muzakki_contact_id: "m1", effective_date: "2024-03-11", jiwa: "3", amount: "100000000" },
      sent: { type: "fitrah", contact_id: "m1", effective_date: "2024-03-11", payment_channel_id: "1", jiwa: 3, nominal_per_jiwa: 45000 },
    },
    {
      name: "maal sends the wealth as entered, not the zakat due",
      form: {
        ...NEW_RECEIPT,
        type: "maal" as const,
        muzakki_contact_id: "m1",
        effective_date: "2024-03-11",
        amount: "100000000",
        payment_channel_id: "3",
      },
      sent: { type: "maal", contact_id: "m1", effective_date: "2024-03-11", payment_channel_id: "3", amount: 100000000 },
    },
    {
      name: "notes of spaces are left out",
      form: { ...NEW_RECEIPT, type: "maal" as const, notes: "   ", amount: "" },
      sent: { type: "maal", contact_id: "", effective_date: "", payment_channel_id: "1", amount: 0 },
    },
    {
      name: "notes go untrimmed, empty persons count 0",
      form: { ...NEW_RECEIPT, notes: " lunas ", jiwa: "" },
      sent: {
        type: "fitrah",
        contact_id: "",
        effective_date: "",
        payment_channel_id: "1",
        notes: " lunas ",
        jiwa: 0,
        nominal_per_jiwa: 45000,
      },
    },
  ])("receipt: $name", ({ form, sent }) => {
    const payload = receiptPayload(form);
    expect(payload).toEqual(sent);
    expect(Object.keys(payload)).toEqual(Object.keys(sent));
  });

  it("sends a distribution's amount as a number, 0 included, and leaves out blank notes", () => {
    const base = { ...NEW_DISTRIBUTION, mustahiq_profile_id: "s1", effective_date: "2024-03-11" };
    expect(distributionPayload({ ...base, amount: "0", notes: "  " })).toEqual({
      mustahiq_profile_id: "s1",
      type: "fitrah",
      amount: 0,
      effective_date: "2024-03-11",
      payment_channel_id: "1",
    });
    expect(distributionPayload({ ...base, amount: "250000", notes: "sembako" })).toMatchObject({ amount: 250000, notes: "sembako" });
  });
});

describe("toggles", () => {
  it.each([
    {
      name: "payer sort",
      shows: sortShows,
      next: nextSort,
      values: [
        ["", "A-Z", "z-a"],
        ["a-z", "A-Z", "z-a"],
        ["z-a", "Z-A", "a-z"],
      ],
    },
    {
      name: "payer order",
      shows: orderShows,
      next: nextOrder,
      values: [
        ["", "Terbaru", "terlama"],
        ["terlama", "Terlama", "terbaru"],
      ],
    },
    {
      name: "date order",
      shows: dateOrderShows,
      next: nextDateOrder,
      values: [
        ["", "Terbaru", "asc"],
        ["desc", "Terbaru", "asc"],
        ["asc", "Terlama", "desc"],
      ],
    },
  ])("$name shows the current value and writes the other", ({ shows, next, values }) => {
    for (const [url, label, written] of values) {
      expect([shows(url), next(url)]).toEqual([label, written]);
    }
  });
});

describe("table texts", () => {
  it("pads RT and RW to three digits and shows no line without either", () => {
    expect(rtRwLine("7", null)).toBe("RT 007 / RW 000");
    expect(rtRwLine("", "12")).toBe("RT 000 / RW 012");
    expect(rtRwLine(null, "")).toBeNull();
  });

  it("shows a missing date as '-', not as today", () => {
    expect(entryDate(null)).toBe("-");
    expect(entryDate(undefined)).toBe("-");
    expect(entryDate("2024-03-11")).toBe("11 Mar 2024");
    expect(entryDate("2024-08-17 10:00:00")).toBe("17 Agt 2024");
  });

  it("names a recipient without a category by the name alone", () => {
    expect(recipientLabel("Siti", "miskin")).toBe("Siti (miskin)");
    expect(recipientLabel("Siti", null)).toBe("Siti");
  });
});

describe("today", () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it("is the user's own date: in Jakarta 01:30 on the 11th is the 11th, not the UTC 10th", () => {
    vi.stubEnv("TZ", "Asia/Jakarta");
    expect(localToday(new Date("2024-03-10T18:30:00Z"))).toBe("2024-03-11");
  });
});
