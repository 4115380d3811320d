#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// What the live chamber view shows of one half carcass of the opening.
struct TItemPainel
{
    std::optional<double> ph;  // VALOR_PH
    bool pesado = false;       // a chilled net weight is recorded
    QString status;            // RESULTADO_CLASSIFICACAO; empty while the server has not classified it
    std::int64_t destino = 0;  // ID_DESTINO_ABATE; 0 when none
};

// The figures of the live chamber view, kept from the rows the pH entry detail holds: halves with and
// without pH, weighed and not, the pH histogram, the halves per classification status and the readings
// per minute over the last ten minutes. No widgets, no database.
class TPainelCamara
{
public:
    // Milliseconds on a clock that never goes back; tests inject their own.
    using Relogio = std::function<std::int64_t()>;

    static constexpr int kPHInicialCentesimos = 520;  // 5.20
    static constexpr int kPHFinalCentesimos = 700;    // 7.00, inside the last class
    static constexpr int kLarguraCentesimos = 5;      // classes of 0.05
    static constexpr int kClasses = (kPHFinalCentesimos - kPHInicialCentesimos) / kLarguraCentesimos;
    static constexpr int kRiscoCentesimos = 600;      // pH 6.0 and above: dark-cutting risk
    static constexpr std::int64_t kJanelaMs = 10 * 60 * 1000;

    static constexpr int kAbaixo = -1;
    static constexpr int kAcima = kClasses;
    // The class of a pH, by its hundredths as the server keeps it: [5.20, 5.25) is 0, ..., [6.95, 7.00]
    // is kClasses - 1; kAbaixo under 5.20, kAcima over 7.00.
    static int Classe(double ph);
    // The pH where a class starts.
    static double InicioClasse(int classe);

    explicit TPainelCamara(Relogio relogio = {});

    // Every row again (the rows were reloaded): no reading is counted for what changed meanwhile.
    void Carregar(std::vector<TItemPainel> itens);
    // One row changed in place; a pH that became a different, recorded value is a reading now.
    void AtualizarItem(int linha, const TItemPainel &item);
    const std::vector<TItemPainel> &Itens() const { return m_itens; }

    int Metades() const { return int(m_itens.size()); }
    int ComPH() const { return m_comPH; }
    int SemPH() const { return Metades() - m_comPH; }
    int Pesadas() const { return m_pesadas; }
    int NaoPesadas() const { return Metades() - m_pesadas; }
    const std::array<int, kClasses> &Classes() const { return m_classes; }
    int AbaixoDaFaixa() const { return m_abaixo; }
    int AcimaDaFaixa() const { return m_acima; }
    // Halves with pH 6.0 or more, those above 7.0 included.
    int EmRisco() const { return m_risco; }
    // Halves per status; halves without a status are under the empty text.
    const std::map<QString, int> &PorStatus() const { return m_porStatus; }
    // The destination most halves hold (the lowest id among equals); 0 when no half has one.
    std::int64_t DestinoPredominante() const;
    // Readings seen in the last ten minutes, per minute.
    double LeiturasPorMinuto() const;

private:
    void soma(const TItemPainel &item, int sinal);
    Relogio m_relogio;
    std::vector<TItemPainel> m_itens;
    int m_comPH = 0;
    int m_pesadas = 0;
    std::array<int, kClasses> m_classes{};
    int m_abaixo = 0;
    int m_acima = 0;
    int m_risco = 0;
    std::map<QString, int> m_porStatus;
    std::map<std::int64_t, int> m_porDestino;
    mutable std::deque<std::int64_t> m_leituras;  // times of the readings, oldest first
};
