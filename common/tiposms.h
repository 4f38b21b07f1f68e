#pragma once

// Kinds of an outgoing SMS (smsout.tipo): what it is for, so that the staff
// can find, count and stop one kind (a promotion queued by mistake) without
// touching the others.
inline constexpr int kTipoAltro = 0;        // rows older than the kinds; the gateway's own requests
inline constexpr int kTipoRisposta = 1;     // answer to a customer's SMS: confirmation, waiting list,
                                            // closing day, STOP and ATTIVA, SI and NO
inline constexpr int kTipoAvviso = 2;       // notice or status reply to the administrators
inline constexpr int kTipoPromozione = 3;   // promotion, queued as one campaign
inline constexpr int kTipoMessaggio = 4;    // text typed by the staff for a booking
inline constexpr int kTipoPromemoria = 5;   // reminder the day before the booking
inline constexpr int kTipoDecisione = 6;    // the staff's decision on a booking, told to the customer
inline constexpr int kTipoAiuto = 7;        // how to book, to the sender of an unreadable SMS
inline constexpr int kUltimoTipoSMS = kTipoAiuto;
