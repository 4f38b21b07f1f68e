#pragma once

#include <QString>

class ContestoSessione;
class ImpostazioneTerminale;

// The request of the SIM's remaining credit, by the operator in the options
// (OPZ_OPER): TIM answers an SMS queued here, WIND and the staff's own USSD
// code answer the call itself (kept in param, VAL_CREDIT), VODAFONE a call.
class RichiestaCredito {
public:
    RichiestaCredito(ContestoSessione& contesto, ImpostazioneTerminale& terminale);

    void chiedi();

private:
    ContestoSessione& c_;
    ImpostazioneTerminale& terminale_;
};
