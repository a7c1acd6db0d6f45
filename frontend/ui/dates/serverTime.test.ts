import { afterEach, describe, expect, it, vi } from "vitest";
import {
  formatServerTime,
  formatServerTimeIntl,
  localInputToServerTime,
  parseServerTime,
  serverTimeToLocalInput,
  toServerTime,
} from "./serverTime";

// Node reads the zone afresh whenever TZ changes, so each case runs in the zone it names.
function inZone(zone: string) {
  vi.stubEnv("TZ", zone);
}
afterEach(() => {
  vi.unstubAllEnvs();
});

const JAKARTA = "Asia/Jakarta"; // UTC+7 all year
const BOGOTA = "America/Bogota"; // UTC-5 all year

describe("reading a server time", () => {
  it.each([
    { zone: JAKARTA, text: "2026-03-01 10:00:00", shown: "01 Mar 2026 17:00" },
    { zone: JAKARTA, text: "2026-03-01T10:00:00", shown: "01 Mar 2026 17:00" },
    { zone: JAKARTA, text: "2026-03-01T10:00:00.000000Z", shown: "01 Mar 2026 17:00" },
    { zone: JAKARTA, text: "2026-03-01 10:00", shown: "01 Mar 2026 17:00" },
    { zone: JAKARTA, text: "2026-03-01T10:00:00+07:00", shown: "01 Mar 2026 10:00" },
    { zone: JAKARTA, text: "2026-03-01", shown: "01 Mar 2026 07:00" },
    { zone: BOGOTA, text: "2026-03-01 02:30:00", shown: "28 Feb 2026 21:30" },
    { zone: BOGOTA, text: "2026-03-01T02:30:00-05:00", shown: "01 Mar 2026 02:30" },
  ])("$text at $zone shows $shown", ({ zone, text, shown }) => {
    inZone(zone);
    expect(formatServerTime(text, "DD MMM YYYY HH:mm")).toBe(shown);
  });

  it.each([null, undefined, "", "   ", "kemarin", "2026-02-31 10:00:00", "2026-13-01 00:00:00", "0", 1700000000, {}])(
    "%j is no time: shown as '-', never 1970, never a thrown error",
    (value) => {
      inZone(JAKARTA);
      expect(parseServerTime(value)).toBeNull();
      expect(formatServerTime(value, "DD MMM YYYY")).toBe("-");
      expect(formatServerTimeIntl(value, { day: "2-digit", month: "short", year: "numeric" })).toBe("-");
      expect(serverTimeToLocalInput(value)).toBe("");
    },
  );

  it("formats through Intl in the user's zone", () => {
    inZone(JAKARTA);
    expect(formatServerTimeIntl("2026-03-01 20:15:00", { hour: "2-digit", minute: "2-digit", hour12: false })).toBe("03.15");
  });
});

describe("writing a server time", () => {
  it.each([
    { zone: JAKARTA, input: "2026-03-01T10:00", server: "2026-03-01 03:00:00" },
    { zone: BOGOTA, input: "2026-03-01T22:30", server: "2026-03-02 03:30:00" },
  ])("local $input at $zone is sent as $server and comes back as $input", ({ zone, input, server }) => {
    inZone(zone);
    expect(localInputToServerTime(input)).toBe(server);
    // The round trip local -> server -> local is the identity, however often it is saved.
    let text = input;
    for (let i = 0; i < 3; i++) text = serverTimeToLocalInput(localInputToServerTime(text));
    expect(text).toBe(input);
  });

  it("an empty or unreadable field is no time", () => {
    expect(localInputToServerTime("")).toBeNull();
    expect(localInputToServerTime("besok")).toBeNull();
  });

  it("a moment is written in UTC", () => {
    expect(toServerTime(new Date(Date.UTC(2026, 0, 2, 3, 4, 5)))).toBe("2026-01-02 03:04:05");
  });
});
