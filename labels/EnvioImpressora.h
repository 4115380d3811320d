#pragma once

#include <QString>

#include <functional>

// Sending label texts and label files to the station's printers. A port is a printer port name:
// "GENERIC" (any case) is the first printer whose name contains it; "TSPRN" and "PRN" are the current
// printer (PRN the device the station's port map gives it, when it does); COM1, LPT1 and the like name
// devices through the station's port map (the [Portas] section in the working folder); the name of a
// print queue is that queue; a name that starts with "/" is a device or file path. Any other name
// names nothing and cannot be opened: it never becomes a file in the program's current folder.
// After a send to a queue, a queue that is stopped or rejects jobs is told through the sender's
// `aviso` (font 20), naming the printer and the labels waiting in it.

// Shows one message to the operator in the given font size; the label thread passes its own
// MostraMensagem, which waits until the operator has closed the box.
using TMostraMensagem = std::function<void(const QString &texto, int tamanhoFonte)>;

// The name the print queue shows for raw documents.
inline constexpr char NomeDocumentoSpool[] = "Spooler Document Name";

// Writes one label text (UTF-8, followed by CR LF but on "GENERIC") to the port; a text of blanks is
// not sent. Raises core::Exception "Problemas ao abrir conexão com a porta <port> da impressora !"
// on any failure of the port, after the queue's state is told.
void EnviaImpressora(const QString &texto, const QString &porta, const TMostraMensagem &aviso = {});

// Sends exactly the UTF-8 text as one raw document to the first printer whose upper-case name
// contains the upper-case filter, else to the current printer; reports nothing.
void ImprimeRaw(const QString &filtro, const QString &texto);

// Sends a label file to a port: its lines joined without separators, then CR LF. True when the send
// failed; every failure but a missing file, and the state of a queue that will not print, is told
// through `mostraMensagem` (font 20).
bool ImprimePorta(const QString &arquivo, const QString &porta, const TMostraMensagem &mostraMensagem);

// Queues a label file as a raw job on the printer (the current printer when the name is empty).
// 0 when the job was queued, else the print system's error code; failures are told through
// `mostraMensagem` (font 9), and a queue that will not print the job as above.
int ImprimeSpool(const QString &arquivo, const QString &impressora, const TMostraMensagem &mostraMensagem);

// A port opened as a text output, as a screen writes an old-style label line by line, the port named
// as above. Every line ends with CR LF. What was written goes out when the output is closed: as one
// job on the queue, or written to the device or file (a file is created or emptied even when no line
// was written). Failures raise core::Exception with the port's message; a port that names nothing
// fails when the output is made.
class TSaidaTextoPorta
{
public:
    explicit TSaidaTextoPorta(const QString &porta, TMostraMensagem aviso = {});
    ~TSaidaTextoPorta();
    TSaidaTextoPorta(const TSaidaTextoPorta &) = delete;
    TSaidaTextoPorta &operator=(const TSaidaTextoPorta &) = delete;

    void EscreveLinha(const QString &linha);
    // Sends what was written; an output is closed once, also when this raises.
    void Fecha();

private:
    QString m_porta;
    TMostraMensagem m_aviso;
    QString m_fila;     // the queue; empty with a path, or for a current printer there is none
    QString m_caminho;  // the device or file
    QByteArray m_texto;
    bool m_fechada = false;
};
