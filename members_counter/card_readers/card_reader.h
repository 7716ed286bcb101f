#pragma once
// The card-reader front: the rest of the system reads and writes member cards through these four
// routines, whatever reader model the operator context names (`cardModel`, `cardPort`, from the
// keys `CardType` and `CardPort` of section `Public`). Each routine calls the model's vendor library
// in the model's fixed order and shows its own refusals through the prompter; calls block the window
// while they run.
//
// The card keys the vendors' cards are set up with are settings of section `CardReader` of
// Default.ini, with the keys of the cards in use as defaults: `SecurityCode` (the SLE4442 security
// code, 6 hexadecimal characters), `SectorKey` (the contactless sector key, 12 hexadecimal
// characters) and `RegisterText` (the card clock's register text).

#include <QString>

namespace members_counter {

/// Binds and opens the configured reader, reporting its own failures. True when no reader could be
/// opened: no model or no port configured (silently), a library that cannot be bound, a device that
/// does not answer, or a port that is not a number for a model that needs one. A leading "COM" of
/// the port, and the port the DKQ-A16D finds, change `cardPort` for the rest of the run, never the
/// settings file.
bool OpenCardReader();

/// Reads the number of the card on the reader: opens, reads with the model's steps, closes. Empty
/// when nothing was read (each refusal shown). For JBC2900 the text is a member code, not a card
/// number.
QString ReadMemberCard();

/// Writes the card number (and, for the card clock, the member code) with the model's steps and
/// reports "写卡成功！" or "写卡失败！", unless a step's own refusal ended the write first; the
/// reader is closed in every case. A failed open ends after the open's own message. True when the
/// card was written.
bool WriteMemberCard(const QString& cardNumber, const QString& memberCode);

/// Closes the configured reader.
void CloseCardReader();

/// Offers this front to the card windows as their `MemberCardReader` (window registry) when the
/// operator context names a reader model, and withdraws it otherwise, so that their read and write
/// buttons follow the reader configured when the windows are registered.
void registerCardReader();

} // namespace members_counter
