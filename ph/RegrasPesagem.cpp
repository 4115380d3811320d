/*
 * Turns scale readings into the weighing panel's texts and into the decision whether the half on
 * the scale may be confirmed. A label read starts the weighing and remembers its half; the
 * readings that follow recompute the net weight and move the confirm state, which is kept between
 * readings. Opening, closing and resetting share one helper that forgets the half.
 */
#include "ph/RegrasPesagem.h"

#include "platform/core/Format.h"

namespace {

const QString kFormatoPeso = QStringLiteral("###0.000");
const QString kFormatoTara = QStringLiteral("0.000");

} // namespace

void TRegrasPesagem::AbrirPesagem()
{
    FNova_Pesagem = true;
    FPesando = false;
    esquecerMeia();
}

void TRegrasPesagem::EncerrarPesagem()
{
    FNova_Pesagem = false;
    FPesando = false;
    esquecerMeia();
}

// FPesando stays as it is: readings still reach the panel, but until a label is read again they
// can only keep the confirm off.
void TRegrasPesagem::LimparPesagem()
{
    Fv_erro = false;
    FNova_Pesagem = false;
    esquecerMeia();
}

void TRegrasPesagem::EtiquetaLocalizada(const QString &meia)
{
    FPesando = true;
    FleuEtiqueta = true;
    FMeiaLida = meia;
}

void TRegrasPesagem::esquecerMeia()
{
    desligarConfirma();
    FleuEtiqueta = false;
    FMeiaLida.clear();
}

std::optional<TPainelPesagem> TRegrasPesagem::ProcessarLeituraBalanca(double pesoBruto, bool pesoEstavel,
                                                                      const QString &tara, bool pesagemAutomatica)
{
    if (!FPesando)
        return std::nullopt;

    const std::optional<double> valorTara = LerTara(tara);
    // A tare that is not a number counts as zero, so the net weight is then the gross weight.
    const double pesoLiquido = valorTara ? pesoBruto - *valorTara : pesoBruto;
    FPeso_Gravar = pesoLiquido;

    TPainelPesagem painel;
    painel.txtPesoBruto = core::FormatFloat(kFormatoPeso, pesoBruto);
    painel.txtTara = u'-' + core::FormatFloat(kFormatoTara, valorTara.value_or(0));
    painel.txtPesoLiquido = core::FormatFloat(kFormatoPeso, pesoLiquido);

    if (pesoEstavel && FleuEtiqueta) {
        // With a minimum of 20, after a reset and a new label a steady 85 keeps the confirm off, a
        // steady 12 arms the weighing, and the next steady 85 turns the confirm on.
        if (!FNova_Pesagem && (pesoBruto == 0 || pesoBruto <= FPesoMinimoNovaPesagem)) {
            FNova_Pesagem = true;
            desligarConfirma();
        }
        // At zero or less the panel only shows the values again: the confirm keeps its state.
        if (pesoBruto > 0) {
            if (FNova_Pesagem && pesoBruto >= FPesoMinimoNovaPesagem) {
                FLedConfirmaLigado = true;
                FbtnConfirmaHabilitado = true;
                painel.ConfirmarAgora = pesagemAutomatica;
            } else {
                desligarConfirma();
            }
        }
    } else {
        if (!FNova_Pesagem && pesoBruto < FPesoMinimoNovaPesagem)
            FNova_Pesagem = true;
        desligarConfirma();
    }

    painel.btnConfirmaHabilitado = FbtnConfirmaHabilitado;
    painel.LedConfirmaLigado = FLedConfirmaLigado;
    return painel;
}

std::optional<double> TRegrasPesagem::LerTara(const QString &texto)
{
    QString numero = texto;
    numero.remove(core::formatSettings().thousandSeparator);
    double valor = 0;
    if (!core::TryStrToFloat(numero, valor))
        return std::nullopt;
    return valor;
}

void TRegrasPesagem::desligarConfirma()
{
    FbtnConfirmaHabilitado = false;
    FLedConfirmaLigado = false;
}
