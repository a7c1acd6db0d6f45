import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { Drawer } from "../../ui/drawer/Drawer";
import { watchEngineAnimations } from "../../test/engineAnimations";
import { ChallengeModal } from "./ChallengeModal";

function Screen({ onReject }: { onReject: () => void }) {
  const [asked, setAsked] = useState(false);
  return (
    <>
      <Drawer
        isOpen
        onClose={() => {}}
        title="Catat Sesuatu"
        formId="uji-form"
        saveText="Simpan"
        saving={false}
        offlineSaves
        onSubmit={() => {}}
      >
        <button type="button" onClick={() => setAsked(true)}>
          Tanya
        </button>
      </Drawer>
      {asked ? <ChallengeModal challenge={{ token: "t1" }} onReject={onReject} onApprove={() => {}} onExpired={() => {}} /> : null}
    </>
  );
}

describe("ChallengeModal", () => {
  it("comes on top of an open drawer: the drawer goes inert and the question can be answered", async () => {
    const user = userEvent.setup();
    const onReject = vi.fn();
    render(<Screen onReject={onReject} />);
    const drawer = await screen.findByRole("dialog", { name: "Catat Sesuatu" });
    await user.click(within(drawer).getByRole("button", { name: "Tanya" }));
    const question = await screen.findByRole("dialog", { name: "Ada yang mencoba masuk!" });
    const inert = (el: Element | null): boolean => el !== null && ((el as HTMLElement).inert || inert(el.parentElement));
    await waitFor(() => expect(inert(drawer)).toBe(true));
    expect(inert(question)).toBe(false);
    await user.click(within(question).getByRole("button", { name: "Tolak" }));
    expect(onReject).toHaveBeenCalledTimes(1);
  });
});

describe("ChallengeModal's entry", () => {
  let watch: ReturnType<typeof watchEngineAnimations> | undefined;
  afterEach(() => watch?.restore());

  it("fades in on Motion's frames, so the engine keeps no finished animation holding the question", async () => {
    watch = watchEngineAnimations();
    render(<ChallengeModal challenge={{ token: "t1" }} onReject={() => {}} onApprove={() => {}} onExpired={() => {}} />);
    const question = await screen.findByRole("dialog", { name: "Ada yang mencoba masuk!" });
    const panel = question.querySelector("div") as HTMLElement;
    await vi.waitFor(() => expect(Number(panel.style.opacity)).toBeGreaterThan(0));
    expect(watch.inPage()).toEqual([]);
  });
});
