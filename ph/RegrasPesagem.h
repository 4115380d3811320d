#pragma once

#include <QString>

#include <optional>

// What one scale reading leaves on the weighing panel of the pH entry detail.
struct TPainelPesagem
{
    QString txtPesoBruto;
    QString txtTara;
    QString txtPesoLiquido;
    bool btnConfirmaHabilitado = false;
    bool LedConfirmaLigado = false;
    // "Pesagem Automática" is ticked and this reading allows the confirm: the screen runs it now.
    bool ConfirmarAgora = false;
};

// The weighing state of the pH entry detail and the rules that decide when a half may be confirmed,
// without widgets, so that the screen only copies the results to its controls.
//
// A half is confirmed only with a stable weight of at least PesoMinimoNovaPesagem after the scale
// was seen at or below it since the last confirm (or since the weighing was opened): the confirm
// ends with LimparPesagem, which clears Nova_Pesagem, so the half still hanging on the scale cannot
// be confirmed twice.
class TRegrasPesagem
{
public:
    bool Pesando() const { return FPesando; }
    void setPesando(bool v) { FPesando = v; }
    bool leuEtiqueta() const { return FleuEtiqueta; }
    bool Nova_Pesagem() const { return FNova_Pesagem; }
    bool v_erro() const { return Fv_erro; }
    void setV_erro(bool v) { Fv_erro = v; }
    bool estorno() const { return Festorno; }
    void setEstorno(bool v) { Festorno = v; }
    double Peso_Gravar() const { return FPeso_Gravar; }
    void setPeso_Gravar(double v) { FPeso_Gravar = v; }
    double PesoMinimoNovaPesagem() const { return FPesoMinimoNovaPesagem; }
    void setPesoMinimoNovaPesagem(double v) { FPesoMinimoNovaPesagem = v; }
    bool btnConfirmaHabilitado() const { return FbtnConfirmaHabilitado; }
    bool LedConfirmaLigado() const { return FLedConfirmaLigado; }

    // F1 opening the weighing: the scale counts as empty until the first half is confirmed. Opening
    // and closing both forget the half read and take the confirm away: a weight belongs to the half
    // read in this weighing.
    void AbrirPesagem();
    void EncerrarPesagem();
    // The panel's reset as far as the rules go; the screen resets its captions itself.
    void LimparPesagem();
    // A barcode read that found its half (`meia`, the item's key) among the items: the scale readings
    // now weigh that half.
    void EtiquetaLocalizada(const QString &meia);
    // Whether `meia` is the half whose label was read and is being weighed.
    bool MeiaLida(const QString &meia) const { return FleuEtiqueta && !meia.isEmpty() && meia == FMeiaLida; }

    // One reading of the scale: gross weight and stability as the parser left them, the tare edit's
    // text. Ignored (no value) while no half is being weighed; otherwise Peso_Gravar becomes the net
    // weight and the result is what the panel shows.
    std::optional<TPainelPesagem> ProcessarLeituraBalanca(double pesoBruto, bool pesoEstavel,
                                                          const QString &tara, bool pesagemAutomatica);

    // The confirm does nothing while a read failed or a reversal is open.
    bool ConfirmacaoBloqueada() const { return Fv_erro || Festorno; }

    // The tare edit's value: its text without thousands separators, in the workstation's decimal
    // separator; no value when the text is not a number.
    static std::optional<double> LerTara(const QString &texto);

private:
    void desligarConfirma();
    void esquecerMeia();

    bool FPesando = false;
    bool FleuEtiqueta = false;
    QString FMeiaLida;
    bool FNova_Pesagem = false;
    bool Fv_erro = false;
    bool Festorno = false;
    double FPeso_Gravar = 0;
    double FPesoMinimoNovaPesagem = 20.0;
    bool FbtnConfirmaHabilitado = false;
    bool FLedConfirmaLigado = false;
};
