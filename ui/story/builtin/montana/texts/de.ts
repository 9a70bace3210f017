import type { MontanaTextos } from '../pack';
import { MONTANA_IDENTIDAD } from '../identity';

export const de: MontanaTextos = {
  nombre: MONTANA_IDENTIDAD.nombres.de,
  vocabulario: {
    vuro: 'Wanderung',
    vuro_min: 'Wanderung',
    sesion: 'Wanderzeit',
    terminar: 'Wanderung beenden',
    arrancar: 'bereit für den Weg?',
    completar: 'Gipfel erreicht!',
    cronica: 'Wanderbuch',
    viaje: 'Route',
    logros: 'Abzeichen',
    elige: ['Welcher Weg heute?', 'Wähle die Wanderung für heute', 'Der Weg wartet schon'],
    disponible: [
      'Freier Weg',
      'Eine Verschnaufpause',
      'Ohne Eile bergauf',
      'In deinem Tempo',
      'Ein ruhiges Wegstück',
      'Zeit zum Umherstreifen',
    ],
    toast_ancla: '⛰️ Neuer Ort auf der Karte',
    toast_avance: '🥾 Du bist ein Stück weitergewandert',
    notif_diario_cuerpo: 'Welches Abenteuer wartet heute?',
    notif_diario_titulo: 'Der Weg heute',
    vm_que_camino: 'Welchen Weg nehmen wir?',
    vm_invita_ajustes: 'Neugierig auf andere Wege? → Einstellungen',
    vm_tus_logros: 'Deine Abzeichen',
    logros_titulo: 'Abzeichen',
    viaje_tab_titulo: 'Deine {viaje} · {nombre}',
    logro_primera_mision: 'Erste Wanderung',
  },
  objetos: {
    canteen: 'Feldflasche',
    compass: 'Kompass',
    boots: 'Wanderschuhe',
    whistle: 'Notfallpfeife',
    map: 'Wanderkarte',
    rope: 'Kletterseil',
    flashlight: 'Taschenlampe',
    firstaid: 'Erste-Hilfe-Set',
    hat: 'Sonnenhut',
    walkingstick: 'Wanderstab',
    binoculars: 'Fernglas',
    badge: 'Wander\u00adabzeichen',
    firewood: 'Bündel Brennholz',
    sleepingbag: 'Schlafsack',
    gloves: 'Warme Handschuhe',
    snack: 'Studentenfutter-Riegel',
  },
  logros: {
    map_streak: '3-Tage-Serie',
    gloves_streak: '7-Tage-Serie',
    longstreak: '14-Tage-Serie',
    flashlight_tasks: '10 Aufgaben erledigt',
    tasks_50: '50 Aufgaben erledigt',
    stick_sessions: '10 Wanderzeiten',
    sessions_50: '50 Wanderzeiten',
    badge_missions: '10 Wanderungen',
    missions_25: '25 Wanderungen',
    first_mission: 'Erste Wanderung',
    events_10: '10 Termine eingetragen',
    focus_15min: '15 Minuten Wanderzeit',
    focus_50min: '50 Minuten Wanderzeit',
    click_eagle: 'Den Adler entdeckt',
    click_deer: 'Den Hirsch entdeckt',
    first_mood: 'Erste Stimmung notiert',
    mood_10: '10 Stimmungen notiert',
    mood_25: '25 Stimmungen notiert',
  },
  variables: {
    apariencia_personaje: {
      nombre: 'Aussehen',
      desc: 'Wie deine Figur auf dem Weg aussieht. Rein optisch – ändere es, wann immer du willst.',
      opciones: { sendero: 'Pfad', bosque: 'Wald', cielo: 'Himmel' },
    },
  },
  anclas: [
    {
      nombre: 'Der Ausgangspunkt',
      relato: 'Ein hölzerner Wegweiser markiert den Beginn des Pfads. Schnür die Schuhe: Der Berg wartet.',
    },
    {
      nombre: 'Der erste Schluck',
      relato:
        'Du füllst deine Feldflasche an einer kalten Quelle zwischen den Kiefern. Der erste Schluck schmeckt nach Neuanfang.',
    },
    {
      nombre: 'Steiniger Pfad',
      relato: 'Die Erde weicht losen Steinen. Langsam und stetig: Jeder Schritt findet Halt.',
    },
    {
      nombre: 'Die Weggabelung im Wald',
      relato:
        'Zwei Wege trennen sich unter hohen Bäumen. Mit dem Kompass in der Hand weißt du, welcher nach oben führt.',
    },
    {
      nombre: 'Hohe Kiefern',
      relato: 'Die Kiefern ragen so hoch, dass ihre Wipfel im Licht verschwinden. Es duftet nach Harz und Schatten.',
    },
    {
      nombre: 'Die schlammige Furt',
      relato:
        'Zäher Schlamm versperrt ein Stück des Weges. Mit guten Schuhen wird aus dem Problem ein spritziges Abenteuer.',
    },
    {
      nombre: 'Die kleine Brücke',
      relato: 'Eine kleine Holzbrücke knarrt leise, während du den Bach überquerst. Unter dir singt das Wasser.',
    },
    {
      nombre: 'Die Försterhütte',
      relato:
        'Neben der Tür der Försterhütte hängt eine Pfeife, für alle Fälle. Sicherheit zuerst, dann geht es weiter.',
    },
    {
      nombre: 'Der stille Hain',
      relato: 'Sonnenstrahlen fallen durch zwei mächtige Baumkronen. Hier sprechen sogar die Gedanken leise.',
    },
    {
      nombre: 'Der reißende Bach',
      relato:
        'Der Bach fließt schnell und glitzernd über den Weg. Es gibt mehr als eine Art, ans andere Ufer zu kommen.',
      bifurca: [
        {
          nombre: 'Durch den Bach waten',
          descripcion: 'Krempel die Hose hoch und platsch hinüber',
          desbloquea: { apertura: ['Deine Socken trocknen noch vom Bach'] },
          anclas: [
            {
              nombre: 'Kalte Füße, warmes Herz',
              relato:
                'Das eiskalte Wasser raubt dir den Atem und bringt dich dann zum Lachen. Hellwach erreichst du das andere Ufer.',
            },
          ],
        },
        {
          nombre: 'Über die Steine hüpfen',
          descripcion: 'Balanciere lieber über die großen Felsen',
          desbloquea: { cierre: ['Dein Gleichgewicht ist besser als gestern'] },
          anclas: [
            {
              nombre: 'Der Steinspringer',
              relato:
                'Von Fels zu Fels, die Arme ausgebreitet, kommst du ohne einen Spritzer hinüber. Keine einzige nasse Socke.',
            },
          ],
        },
      ],
    },
    {
      nombre: 'Der steile Anstieg',
      relato: 'Der Pfad wird steil und felsig. Mit einem guten Seil wird das schwerste Stück zum schönsten.',
    },
    {
      nombre: 'Das erste Lager',
      relato:
        'Ein ebener Platz, ein Steinkreis und eine Aussicht. Dein erstes Lager am Berg fühlt sich an wie zu Hause.',
    },
    {
      nombre: 'Der Aussichtspunkt',
      relato:
        'Vom Aussichtspunkt aus liegt der ganze Pfad ausgebreitet unter dir. Plötzlich ergibt die Karte im Rucksack einen Sinn.',
    },
    {
      nombre: 'Die Blumenwiese',
      relato:
        'Der Hang leuchtet in allen Farben: überall Blau, Gelb und Lila. Die Bienen summen ihr eigenes Wanderlied.',
    },
    {
      nombre: 'Der dunkle Tunnel',
      relato:
        'Ein alter Tunnel führt durch den Fels. Deine Taschenlampe macht aus der Dunkelheit einfach einen weiteren Weg.',
    },
    {
      nombre: 'Das Geröllfeld',
      relato:
        'Riesige Felsbrocken liegen verstreut, als hätten Riesen mit Murmeln gespielt. Du suchst dir deinen Weg zwischen ihnen.',
    },
    {
      nombre: 'Der verstauchte Knöchel',
      relato:
        'Ein wackliger Schritt, ein stechender Schmerz. Du verarztest dich, ruhst dich kurz aus und gehst weiter, ein bisschen klüger.',
    },
    {
      nombre: 'Die Wasserfallquerung',
      relato:
        'Ein Wasserfall tost zwischen den Klippen und wirft Regenbögen in die Luft. Die Steine sind rutschig: Geh langsam.',
    },
    {
      nombre: 'Der Adlergrat',
      relato:
        'Oben auf dem Grat gleiten die Adler auf Augenhöhe. Zieh dir den Hut tief ins Gesicht und folge ihnen mit dem Fernglas.',
    },
    {
      nombre: 'Das Gipfellager',
      relato:
        'Dein Abzeichen glänzt, der Schlafsack ist ausgerollt und die Fahne flattert über dem Zelt. Die Welt liegt dir zu Füßen: Du hast es geschafft.',
    },
  ],
  gen: {
    nombre: {
      patrones: ['{adj} {lugar}', '{lugar} der {cosa}'],
      listas: {
        // Without an article the adjective carries the gender, so every place is masculine.
        lugar: ['Grat', 'Pfad', 'Pass', 'Hang', 'Gipfel', 'Wald', 'Bach', 'Sattel', 'Aussichtspunkt', 'Hain'],
        adj: [
          'Sonniger',
          'Windiger',
          'Stiller',
          'Nebliger',
          'Goldener',
          'Verborgener',
          'Moosiger',
          'Felsiger',
          'Sanfter',
          'Einsamer',
        ],
        // Plurals, as "der" asks for the genitive plural.
        cosa: ['Kiefern', 'Wildblumen', 'Adler', 'Murmeltiere', 'Wolken', 'Quellen', 'Steinmännchen', 'Lärchen'],
      },
    },
    relato: {
      patrones: ['{apertura}. {cierre}.', '{momento}.'],
      listas: {
        apertura: [
          'Der Pfad macht eine scharfe Kehre und steigt weiter an',
          'Eine kühle Brise weht von den Gipfeln herab',
          'Kiefernnadeln knirschen leise unter deinen Schuhen',
          'Zwischen zwei moosigen Felsen wird der Weg schmal',
          'Vogelgesang begleitet dich durch die Bäume',
          'Die Sonne bricht durch die Morgenwolken',
          'Ein hölzerner Wegweiser zeigt nach oben',
          'Die Luft riecht nach Harz und feuchter Erde',
          'Tief unten öffnet sich das Tal wie eine Landkarte',
          'Ein kleiner Bach plätschert neben dem Weg',
          'Deine Schritte finden einen ruhigen Rhythmus',
          'Die Bäume lichten sich und der Himmel wird weit',
          'Irgendwo zwischen den Felsen pfeift ein Murmeltier',
          'Unter deinen Füßen wird aus Erde glatter Fels',
        ],
        cierre: [
          'Ein Schritt näher am Gipfel',
          'Du hältst inne, atmest tief durch und gehst weiter',
          'Der Berg wirkt jetzt ein wenig freundlicher',
          'Dein Rucksack fühlt sich leichter an als vorhin',
          'Irgendwo vor dir wartet schon das nächste Lager',
          'Du nimmst einen Schluck Wasser und lächelst',
          'Jeder Schritt ist ein kleiner Sieg',
          'Die Aussicht ist jeden Meter des Aufstiegs wert',
          'Du verlässt den Ort so, wie du ihn vorgefunden hast',
          'Der Pfad steigt weiter, und du mit ihm',
        ],
        momento: [
          'Bei manchen Wanderungen geht es um den Gipfel, bei dieser um das Gehen selbst',
          'Du setzt dich auf einen warmen Stein und siehst den Wolken nach',
          'Hoch über dem Grat zieht ein Falke gemächlich seine Kreise',
          'Das einzige Geräusch ist der Wind in den Kiefern',
          'Du ziehst die Schnürsenkel fest und blickst den Weg hinauf',
          'Eine kleine Holzbank lädt dich zu einer kurzen Rast ein',
          'Am Wegesrand wachsen wilde Heidelbeeren',
          'Das Sonnenlicht tanzt langsam durch die Zweige',
          'In der Ferne siehst du den Gipfel, näher als gestern',
          'Der Pfad ist still, und dein Kopf auch',
        ],
      },
    },
  },
};
