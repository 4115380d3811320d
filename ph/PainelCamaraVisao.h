#pragma once

#include "ph/PainelCamara.h"

#include <QFrame>

#include <map>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

namespace db {
class Query;
}

// The pH limits of a slaughter destination.
struct TLimitesDestino
{
    QString sigla;
    std::optional<double> phMinimo;
    std::optional<double> limitePH;
};

// The pH histogram of the live chamber view: classes of 0.05 from 5.2 to 7.0, the dark-cutting band
// (pH 6.0 and above) shaded and the destination's limits drawn as lines.
class TGraficoPH : public QWidget
{
    Q_OBJECT
public:
    explicit TGraficoPH(QWidget *parent = nullptr);
    void Mostrar(const std::array<int, TPainelCamara::kClasses> &classes, const TLimitesDestino &limites);
    QSize sizeHint() const override { return {260, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<int, TPainelCamara::kClasses> m_classes{};
    TLimitesDestino m_limites;
};

// The live chamber view beside the items of the pH entry detail: it follows the item rows the screen
// holds (a row posted is counted again alone, a reload counts them all) and never asks the server.
// A button, or F11 on the screen, folds it to its button and opens it again.
class TPainelCamaraVisao : public QFrame
{
    Q_OBJECT
public:
    explicit TPainelCamaraVisao(QWidget *parent, TPainelCamara::Relogio relogio = {});
    ~TPainelCamaraVisao() override;

    // Follows these item rows from now on; nullptr stops following.
    void Acompanhar(db::Query *itens);
    // The destinations of the company, by id, for the limits of the chamber's destination.
    void DefinirDestinos(std::map<std::int64_t, TLimitesDestino> destinos);
    void MostrarPesagem(bool mostrar);
    void Recolher(bool recolher);
    bool Recolhido() const;
    // The rate of readings moves with time alone: shown again on a timer too.
    void AtualizarTaxa();

    const TPainelCamara &Painel() const { return m_painel; }

    QToolButton *btnPainelCamara;
    QWidget *pnlConteudo;
    QLabel *lblComPH;
    QProgressBar *barPH;
    QLabel *lblPesadas;
    QProgressBar *barPesagem;
    TGraficoPH *grfPH;
    QLabel *lblFaixa;
    QLabel *lblStatus;
    QLabel *lblLeituras;

private:
    class Ligacao;
    friend class Ligacao;
    void recarregar();
    void atualizarLinhas(int primeira, int ultima);
    void mostrar();
    // Where the view's columns are in the item rows (-1: not there, read as null).
    struct Colunas
    {
        int ph, peso, status, destino;
    };
    Colunas colunas() const;
    TItemPainel itemDaLinha(const Colunas &colunas, int linha) const;
    TPainelCamara m_painel;
    db::Query *m_itens = nullptr;
    std::unique_ptr<Ligacao> m_ligacao;
    std::map<std::int64_t, TLimitesDestino> m_destinos;
    QTimer *m_relogioTaxa;
};
