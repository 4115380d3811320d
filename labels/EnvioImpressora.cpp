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

// COM1, LPT2... reach their devices through the station's port map; a name the map lacks opens nothing.
bool nomeDispositivo(const QString &porta)
{
    static const QRegularExpression nome(QStringLiteral("^(COM|LPT)[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
    return nome.match(porta.trimmed()).hasMatch();
}

// A path the station may write to: a whole path of its own, never one the program's current folder
// would complete, nor one that a control character cuts short or a shell would read.
QString caminhoProprio(const QString &caminho)
{
    if (!caminho.startsWith(u'/'))
        return {};
    for (const QChar c : caminho)
        if (c.category() == QChar::Other_Control)
            return {};
    return caminho;
}

// Where a port sends. The current printer is the print system's default queue ("TSPRN", and "PRN" unless
// the station's port map names its device); a queue may be named as the print system lists it; COM1,
// LPT2... are devices of the port map; a path is a device or file. Anything else names nothing.
struct DestinoPorta
{
    QString fila;     // empty for the current printer when there is none: its send then fails
    QString caminho;
    bool impressoraAtual = false;
    bool nomeiaAlgo() const { return impressoraAtual || !fila.isEmpty() || !caminho.isEmpty(); }
};

DestinoPorta destinoPorta(const QString &porta)
{
    if (porta == QLatin1String("TSPRN"))
        return {print::defaultPrinter(), {}, true};
    if (porta == QLatin1String("PRN")) {
        const QString mapeada = serial::resolvePortName(porta, PastaTemporaria());
        if (mapeada.isEmpty())
            return {print::defaultPrinter(), {}, true};
        return {{}, caminhoProprio(mapeada)};
    }
    if (nomeDispositivo(porta))
        return {{}, caminhoProprio(serial::resolvePortName(porta, PastaTemporaria()))};
    if (!porta.startsWith(u'/')) {
        const QStringList filas = print::printerNames();
        for (const QString &fila : filas)
            if (fila.compare(porta, Qt::CaseInsensitive) == 0)
                return {fila, {}};
        return {};
    }
    return {{}, caminhoProprio(porta)};
}

// The first printer whose upper-case name contains the upper-case filter, else the current printer.
QString impressoraDoFiltro(const QString &filtro)
{
    const QString procurado = filtro.toUpper();
    const QStringList nomes = print::printerNames();
    for (const QString &nome : nomes)
        if (nome.toUpper().contains(procurado))
            return nome;
    return print::defaultPrinter();
}

// After a send to a queue, the print system's word on it: a stopped queue keeps the labels unprinted,
// one that rejects jobs refuses them, and neither shows on the station unless told.
void avisaFila(const QString &fila, const TMostraMensagem &aviso)
{
    if (!aviso || fila.isEmpty())
        return;
    const std::optional<print::QueueStatus> estado = print::queueStatus(fila);
    if (!estado || (!estado->stopped && estado->accepting))
        return;
    QString texto = QStringLiteral("Impressora ") + fila;
    if (estado->stopped)
        texto += QStringLiteral(" parada");
    if (estado->stopped && !estado->accepting)
        texto += QStringLiteral(" e");
    if (!estado->accepting)
        texto += QStringLiteral(" não está aceitando impressões");
    texto += QStringLiteral("! Etiquetas aguardando na fila de impressão: ") + QString::number(estado->waiting);
    aviso(texto, FonteMensagemPorta);
}

// What became of a write to a port path; the close is attempted also after a failed write.
struct EscritaPorta
{
    bool abriu = false;
    bool escreveu = false;
    bool fechou = false;
    bool ok() const { return abriu && escreveu && fechou; }
};

// Reports each stage separately so that ImprimePorta can choose its message. An empty path, as
// from a failed port lookup, leaves every flag false.
EscritaPorta escrevePorta(const QString &caminho, const QByteArray &dados)
{
    EscritaPorta resultado;
    if (caminho.isEmpty())
        return resultado;
    const QByteArray nome = QFile::encodeName(caminho);
    int fd;
    // Non-blocking only while opening: a pipe nobody reads is a port that cannot be opened, not a hang.
    do {
        // O_NOCTTY keeps a serial terminal from becoming the process's controlling terminal, and
        // O_CLOEXEC keeps child processes from inheriting the port.
        fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return resultado;
    // Back to blocking mode, so that a slow device makes write wait instead of failing with
    // EAGAIN. If the switch fails, the port counts as not opened, but the descriptor is still
    // closed below.
    resultado.abriu = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (resultado.abriu) {
        qsizetype escritos = 0;
        // A device may take only part of the data: with 10 bytes and a first write of 4, the next
        // one starts at offset 4 and asks for 6.
        while (escritos < dados.size()) {
            const ssize_t n = ::write(fd, dados.constData() + escritos, size_t(dados.size() - escritos));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            escritos += n;
        }
        // Empty data passes as written (0 == 0), having only created or emptied the file.
        resultado.escreveu = escritos == dados.size();
    }
    // The result of close counts too, since some devices and file systems report a write error
    // only here.
    resultado.fechou = ::close(fd) == 0;
    return resultado;
}

QByteArray comQuebraDeLinha(const QString &texto)
{
    return texto.toUtf8() + QByteArrayLiteral("\r\n");
}

// A queue's text output: the text as one raw job (on the current printer when the name is empty).
std::optional<print::JobError> imprimeFila(const QString &fila, const QByteArray &dados)
{
    return print::sendRaw(fila, dados, QString::fromLatin1(NomeDocumentoSpool));
}

QString mensagemConexaoPorta(const QString &porta)
{
    return QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !");
}

} // namespace

void EnviaImpressora(const QString &texto, const QString &porta, const TMostraMensagem &aviso)
{
    if (texto.trimmed().isEmpty())
        return;
    if (porta.toUpper() == QLatin1String("GENERIC")) {
        const QString fila = impressoraDoFiltro(QStringLiteral("Generic"));
        ImprimeRaw(QStringLiteral("Generic"), texto);
        avisaFila(fila, aviso);
        return;
    }
    bool enviado = false;
    QString fila;
    try {
        const QByteArray dados = comQuebraDeLinha(texto);
        const DestinoPorta destino = destinoPorta(porta);
        fila = destino.fila;
        if (!destino.caminho.isEmpty())
            enviado = escrevePorta(destino.caminho, dados).ok();
        else if (destino.nomeiaAlgo())
            enviado = !imprimeFila(destino.fila, dados);
    } catch (const core::Exception &) {
        enviado = false;  // the station's working folder could not be used to look the port up
    }
    avisaFila(fila, aviso);
    if (!enviado)
        throw core::Exception(mensagemConexaoPorta(porta));
}

void ImprimeRaw(const QString &filtro, const QString &texto)
{
    const QString impressora = impressoraDoFiltro(filtro);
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
            avisaFila(impressoraDoFiltro(porta), mostraMensagem);
            return false;
        }
        const QByteArray dados = comQuebraDeLinha(texto);
        EscritaPorta escrita;
        const DestinoPorta destino = destinoPorta(porta);
        if (!destino.nomeiaAlgo()) {
            escrita.abriu = false;
        } else if (destino.caminho.isEmpty()) {
            // The job's steps stand for the port's: creating it opens, its document writes, finishing it closes.
            const std::optional<print::JobError> erro = imprimeFila(destino.fila, dados);
            avisaFila(destino.fila, mostraMensagem);
            const print::JobStep falha = erro ? erro->step : print::JobStep::Schedule;
            escrita.abriu = !erro || (falha != print::JobStep::Printer && falha != print::JobStep::Create);
            escrita.escreveu = escrita.abriu && falha != print::JobStep::Transfer;
            escrita.fechou = !erro || falha != print::JobStep::Schedule;
        } else {
            escrita = escrevePorta(destino.caminho, dados);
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
    const QString fila = impressora.isEmpty() ? print::defaultPrinter() : impressora;
    const std::optional<print::JobError> erro = print::queueFile(fila, arquivo, QString::fromLatin1(NomeDocumentoSpool));
    if (!erro || erro->step != print::JobStep::Printer)
        avisaFila(fila, mostraMensagem);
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

TSaidaTextoPorta::TSaidaTextoPorta(const QString &porta, TMostraMensagem aviso)
    : m_porta(porta)
    , m_aviso(std::move(aviso))
{
    const DestinoPorta destino = destinoPorta(porta);
    if (!destino.nomeiaAlgo())
        throw core::Exception(mensagemConexaoPorta(porta));
    m_fila = destino.fila;
    m_caminho = destino.caminho;
}

TSaidaTextoPorta::~TSaidaTextoPorta()
{
    // Sends the pending text if Fecha was never called. An exception must not leave a destructor,
    // so a failure here is only logged; callers who need to know must call Fecha themselves.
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
    bool enviado = true;
    if (!m_caminho.isEmpty()) {
        enviado = escrevePorta(m_caminho, m_texto).ok();
    } else if (!m_texto.isEmpty()) {
        enviado = !imprimeFila(m_fila, m_texto);
        avisaFila(m_fila, m_aviso);
    }
    if (!enviado)
        throw core::Exception(mensagemConexaoPorta(m_porta));
}
