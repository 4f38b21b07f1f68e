#pragma once

// States of an outgoing SMS (smsout.stato). The gateway moves a row from
// waiting to being sent only just before it submits it, so a row cancelled
// meanwhile never leaves; a row whose submission had no final result is never
// sent again by itself.
inline constexpr int kSmsDaInviare = 0;  // waiting to be sent
inline constexpr int kSmsInviato = 1;    // sent: the terminal gave the message reference
inline constexpr int kSmsInInvio = 2;    // claimed by the gateway just before its submission
inline constexpr int kSmsEsitoIgnoto = 3; // submitted (or claimed) without a final result
inline constexpr int kSmsAnnullato = 8;  // cancelled by the staff
inline constexpr int kSmsNonInviato = 9; // the terminal refused it
