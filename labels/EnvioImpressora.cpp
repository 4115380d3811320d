#include "EnvioImpressora.h"

#include "devices/Rotinas.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/print/Impressoras.h"
#include "platform/serial/PortNames.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

constexpr int FonteMensagemPorta = 20;
constexpr int FonteMensagemSpool = 9;

// The current printer's port names: every name but these is a file path.
bool portaImpressoraAtual(const QString &porta, bool aceitaPRN)
{
    return porta == QLatin1String("TSPRN") || (aceitaPRN && porta == QLatin1String("PRN"));
}

// COM1, LPT2... reach their devices through the station's port map; a name the map lacks opens nothing.
QString caminhoPorta(const QString &porta)
{
    static const QRegularExpression nomeDispositivo(QStringLiteral("^(COM|LPT)[0-9]+$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    if (nomeDispositivo.match(porta.trimmed()).hasMatch())
        return serial::resolvePortName(porta, PastaTemporaria());
    return porta;
}

// What became of a write to a port path; the close is attempted also after a failed write.
struct EscritaPorta
{
    bool abriu = false;
    bool escreveu = false;
    bool fechou = false;
    bool ok() const { return abriu && escreveu && fechou; }
};

EscritaPorta escrevePorta(const QString &caminho, const QByteArray &dados)
{
    EscritaPorta resultado;
    if (caminho.isEmpty())
        return resultado;
    const QByteArray nome = QFile::encodeName(caminho);
    int fd;
    // Non-blocking only while opening: a pipe nobody reads is a port that cannot be opened, not a hang.
    do {
        fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return resultado;
    resultado.abriu = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (resultado.abriu) {
        qsizetype escritos = 0;
        while (escritos < dados.size()) {
            const ssize_t n = ::write(fd, dados.constData() + escritos, size_t(dados.size() - escritos));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            escritos += n;
        }
        resultado.escreveu = escritos == dados.size();
    }
    resultado.fechou = ::close(fd) == 0;
    return resultado;
}

QByteArray comQuebraDeLinha(const QString &texto)
{
    return texto.toUtf8() + QByteArrayLiteral("\r\n");
}

// The current printer's text output: the text as one raw job on the default destination.
std::optional<print::JobError> imprimeImpressoraAtual(const QByteArray &dados)
{
    return print::sendRaw(QString(), dados, QString::fromLatin1(NomeDocumentoSpool));
}

QString mensagemConexaoPorta(const QString &porta)
{
    return QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !");
}

} // namespace

void EnviaImpressora(const QString &texto, const QString &porta)
{
    if (texto.trimmed().isEmpty())
        return;
    if (porta.toUpper() == QLatin1String("GENERIC")) {
        ImprimeRaw(QStringLiteral("Generic"), texto);
        return;
    }
    bool enviado = false;
    try {
        const QByteArray dados = comQuebraDeLinha(texto);
        enviado = portaImpressoraAtual(porta, false) ? !imprimeImpressoraAtual(dados)
                                                     : escrevePorta(caminhoPorta(porta), dados).ok();
    } catch (const core::Exception &) {
        enviado = false;  // the station's working folder could not be used to look the port up
    }
    if (!enviado)
        throw core::Exception(mensagemConexaoPorta(porta));
}

void ImprimeRaw(const QString &filtro, const QString &texto)
{
    QString impressora = print::defaultPrinter();
    const QString procurado = filtro.toUpper();
    const QStringList nomes = print::printerNames();
    for (const QString &nome : nomes) {
        if (nome.toUpper().contains(procurado)) {
            impressora = nome;
            break;
        }
    }
    if (impressora.isEmpty())
        return;
    // A raw document that fails just ends here: this path never reports.
    print::sendRaw(impressora, texto.toUtf8(), QString::fromLatin1(NomeDocumentoSpool));
}

bool ImprimePorta(const QString &arquivo, const QString &porta, const TMostraMensagem &mostraMensagem)
{
    const QFileInfo info(arquivo);
    if (!info.exists())
        return true;
    const auto mostra = [&](const QString &texto) { mostraMensagem(texto, FonteMensagemPorta); };
    if (info.isDir()) {
        mostra(QStringLiteral("Problemas ao acessar o arquivo de impressão \"") + arquivo + QStringLiteral("\"!"));
        return true;
    }

    QString texto;
    {
        // The file itself, never what a link in its place points to.
        const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        QFile entrada;
        if (fd < 0 || !entrada.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            mostra(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + arquivo + QStringLiteral("\"!"));
            return true;
        }
        while (!entrada.atEnd()) {
            QByteArray linha = entrada.readLine();
            if (entrada.error() != QFileDevice::NoError) {
                mostra(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + arquivo + QStringLiteral("\"!"));
                return true;
            }
            while (linha.endsWith('\n') || linha.endsWith('\r'))
                linha.chop(1);
            texto += QString::fromUtf8(linha);
        }
    }
    if (texto.isEmpty())
        return false;

    try {
        if (porta.toUpper() == QLatin1String("GENERIC")) {
            ImprimeRaw(porta, texto);
            return false;
        }
        const QByteArray dados = comQuebraDeLinha(texto);
        EscritaPorta escrita;
        if (portaImpressoraAtual(porta, true)) {
            // The job's steps stand for the port's: creating it opens, its document writes, finishing it closes.
            const std::optional<print::JobError> erro = imprimeImpressoraAtual(dados);
            const print::JobStep falha = erro ? erro->step : print::JobStep::Schedule;
            escrita.abriu = !erro || (falha != print::JobStep::Printer && falha != print::JobStep::Create);
            escrita.escreveu = escrita.abriu && falha != print::JobStep::Transfer;
            escrita.fechou = !erro || falha != print::JobStep::Schedule;
        } else {
            escrita = escrevePorta(caminhoPorta(porta), dados);
        }
        if (!escrita.abriu) {
            mostra(QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !"));
            return true;
        }
        if (!escrita.escreveu)
            mostra(QStringLiteral("Problemas ao enviar dados para a impressora !"));
        if (!escrita.fechou)
            mostra(QStringLiteral("Problemas ao fechar a conexão com a impressora !"));
        return !escrita.ok();
    } catch (const core::Exception &) {
        mostra(mensagemConexaoPorta(porta));
        return true;
    }
}

int ImprimeSpool(const QString &arquivo, const QString &impressora, const TMostraMensagem &mostraMensagem)
{
    const std::optional<print::JobError> erro =
        print::queueFile(impressora, arquivo, QString::fromLatin1(NomeDocumentoSpool));
    if (!erro)
        return 0;
    const QString codigo = QStringLiteral("\r\rCódigo Técnico do Erro => ") + erro->text;
    QString mensagem;
    switch (erro->step) {
    case print::JobStep::Printer:
        mensagem = QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
                                  "impressão diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!");
        break;
    case print::JobStep::Create:
        mensagem = QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!") + codigo;
        break;
    case print::JobStep::Transfer:
        mensagem = QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!") + codigo;
        break;
    case print::JobStep::Schedule:
        mensagem = QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!") + codigo;
        break;
    }
    mostraMensagem(mensagem, FonteMensagemSpool);
    return erro->code;
}

TSaidaTextoPorta::TSaidaTextoPorta(const QString &porta)
    : m_porta(porta)
{
    if (porta == QLatin1String("TSPRN"))
        return;
    if (porta == QLatin1String("PRN")) {
        m_caminho = serial::resolvePortName(porta, PastaTemporaria());
        return;
    }
    m_caminho = caminhoPorta(porta);
    if (m_caminho.isEmpty())
        throw core::Exception(mensagemConexaoPorta(porta));
}

TSaidaTextoPorta::~TSaidaTextoPorta()
{
    if (!m_fechada) {
        try {
            Fecha();
        } catch (...) {
            core::logIgnoredError("Closing a label port after a failure");
        }
    }
}

void TSaidaTextoPorta::EscreveLinha(const QString &linha)
{
    m_texto += comQuebraDeLinha(linha);
}

void TSaidaTextoPorta::Fecha()
{
    if (m_fechada)
        return;
    m_fechada = true;
    const bool enviado = m_caminho.isEmpty() ? (m_texto.isEmpty() || !imprimeImpressoraAtual(m_texto))
                                             : escrevePorta(m_caminho, m_texto).ok();
    if (!enviado)
        throw core::Exception(mensagemConexaoPorta(m_porta));
}
