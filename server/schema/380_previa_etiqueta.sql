-- The look at a second copy's label before it is printed (1 shows it; 0, the default, prints at once).
ALTER TABLE norva.config_norva ADD COLUMN mostra_previa_etiqueta numeric(1) DEFAULT 0;
