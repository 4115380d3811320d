// Feeds the scale-string parser a configuration and a run of packets, and the frame cutter a
// stream in pieces, both chosen by the input. Checks what must hold for any input: nothing raises,
// the weight is always a number, a short packet changes nothing, the ordinary weight is either the
// field as the weighing routine reads it or the last weight, and the frames cut from the stream
// are the ones a plain search of the whole buffer gives.
#include "devices/Rotinas.h"
#include "devices/U_RotinaBalanca.h"
#include "platform/core/Format.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

[[noreturn]] void fail() { std::abort(); }

// Reads configuration values from the front of the input.
struct Leitor
{
    const std::uint8_t *data;
    size_t size;

    std::uint8_t byte() { return size ? (--size, *data++) : 0; }
    std::int16_t pequeno(int minimo, int maximo) { return std::int16_t(minimo + byte() % (maximo - minimo + 1)); }
};

// The ordinary weight field read with plain text operations, step by step.
std::optional<double> pesoDeReferencia(QString pacote, int posicao, int tamanho, int casas)
{
    pacote.remove(u'\r');
    pacote.remove(u'\n');
    const qsizetype inicio = posicao < 1 ? 0 : posicao - 1;
    QString campo = tamanho > 0 && inicio < pacote.size() ? pacote.mid(inicio, tamanho) : QString();
    if (const auto i = campo.indexOf(u','); i >= 0)
        campo.remove(i, 1);
    if (const auto i = campo.indexOf(u'.'); i >= 0)
        campo.remove(i, 1);
    QString teste = campo;
    if (const auto i = teste.indexOf(u'.'); i >= 0)
        teste.remove(i, 1);
    teste.remove(u' ');
    if (SomenteDigitos(campo) != teste)
        return std::nullopt;
    double v = 0;
    if (!core::TryStrToFloat(campo, v))
        return std::nullopt;
    const double peso = v / std::pow(10.0, casas);
    if (!std::isfinite(peso))
        return std::nullopt;
    return peso;
}

void pacotes(Leitor &in)
{
    core::FormatSettings regional;
    regional.decimalSeparator = in.byte() & 1 ? u'.' : u',';
    core::ScopedFormatSettings escopo(regional);

    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(in.pequeno(-2, 20));
    b.setCaracterPesoEstavel(QString(QChar(char16_t(in.byte()))).left(in.byte() % 2));
    b.setPosicaoInicioPeso(in.pequeno(-2, 20));
    b.setTamanhoPeso(in.pequeno(-2, 20));
    b.setCasasDecimaisPeso(in.pequeno(-4, 400));
    b.setUtilizaEstabilizacaoBalanca(in.pequeno(0, 2));
    b.setQuantidadeVerificacoesPeso(in.pequeno(0, 4));
    const std::uint8_t modo = in.byte();
    b.setTamanhoBuffer(modo & 1 ? in.pequeno(0, 24) : 0);
    b.setFormaEnvioPeso(modo & 2 ? 1 : 0);
    b.setPosicaoInicioIndicadorPesagem(in.pequeno(-2, 10));
    b.setProtocoloCapturaPeso(modo & 4 ? 2 : 0);
    b.setUtilizaProtocoloPrt1(modo & 8);

    // Packets are separated by the byte 0xFF; the rest are Latin-1 characters, as devices send them.
    QByteArray resto(reinterpret_cast<const char *>(in.data), qsizetype(in.size));
    for (const QByteArray &bruto : resto.split('\xff')) {
        const QString pacote = QString::fromLatin1(bruto);
        const double pesoAntes = b.Peso();
        const bool estavelAntes = b.PesoEstavel();
        try {
            b.processarString(core::Variant(pacote));
        } catch (...) {
            fail();
        }
        if (!std::isfinite(b.Peso()))
            fail();
        if (b.TamanhoBuffer() > 0 && pacote.size() < b.TamanhoBuffer()) {
            // Restored: with nothing but ordinary packets, the restore point is the last weight.
            if (b.StringProcessada())
                fail();
            if (b.ProtocoloCapturaPeso() != 2 && b.FormaEnvioPeso() != 1
                && (b.Peso() != pesoAntes || b.PesoEstavel() != estavelAntes))
                fail();
            continue;
        }
        if (b.ProtocoloCapturaPeso() != 2 && b.FormaEnvioPeso() != 1) {
            if (!b.StringProcessada())
                fail();
            const QString lido = b.TamanhoBuffer() > 0 ? pacote.left(b.TamanhoBuffer()) : pacote;
            const std::optional<double> esperado =
                pesoDeReferencia(lido, b.PosicaoInicioPeso(), b.TamanhoPeso(), b.CasasDecimaisPeso());
            if (b.Peso() != esperado.value_or(pesoAntes))
                fail();
            if (b.UtilizaProtocoloPrt1() && !b.PesoEstavel())
                fail();
        }
    }
}

void fluxo(Leitor &in)
{
    TBalanca b;
    const int inicio = in.byte();
    b.setCaracterInicioString(inicio);
    const std::int16_t tamanho = in.pequeno(-3, 240);
    b.setTamanhoBuffer(tamanho);
    const int n = tamanho != 0 ? tamanho : 25;

    QString buffer;  // the reference: the whole buffer searched every time
    QByteArray resto(reinterpret_cast<const char *>(in.data), qsizetype(in.size));
    for (const QByteArray &pedaco : resto.split('\xff')) {
        const QString texto = QString::fromLatin1(pedaco);
        QString frame = QStringLiteral("?");
        b.geraStringLeitura(texto, frame);

        QString esperado;
        buffer += texto;
        if (buffer.size() >= n) {
            const auto i = buffer.indexOf(QChar(char16_t(inicio)));
            if (i >= 0) {
                if (buffer.size() - (i + 1) < n) {
                    buffer.remove(0, i);
                } else {
                    esperado = n > 0 ? buffer.mid(i + 1, n) : QString();
                    if (i + 1 + n > 0)
                        buffer.remove(0, i + 1 + n);
                }
            }
            if (buffer.size() > 200)
                buffer.remove(0, buffer.size() - 200);
        }
        if (frame != esperado)
            fail();
        if (!frame.isEmpty() && frame.size() != n)
            fail();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    Leitor in{data, size};
    if (in.byte() & 1)
        fluxo(in);
    else
        pacotes(in);
    return 0;
}
